-- Rows written before texts and PDF paths had bounds: a long name, an invoice
-- whose PDF lies under another name.
insert into auth.users (id, email) values ('e0e0e0e0-0000-4000-8000-000000000001', 'older@example.com');
update public.profiles set display_name = repeat('n', 300) where id = 'e0e0e0e0-0000-4000-8000-000000000001';
insert into public.invoices (id, user_id, number, pdf_path) values
    ('e0e0e0e0-0000-4000-8000-000000000002', 'e0e0e0e0-0000-4000-8000-000000000001', 'O-1',
     'e0e0e0e0-0000-4000-8000-000000000001/invoice-O-1.pdf');
