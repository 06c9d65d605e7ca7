-- A void invoice written before, naming a client and a project of its user.
insert into auth.users (id, email) values ('f0f0f0f0-0000-4000-8000-000000000001', 'voided@example.com');
insert into public.clients (id, user_id, name) values
    ('f0f0f0f0-0000-4000-8000-000000000002', 'f0f0f0f0-0000-4000-8000-000000000001', 'Left');
insert into public.projects (id, user_id, name) values
    ('f0f0f0f0-0000-4000-8000-000000000003', 'f0f0f0f0-0000-4000-8000-000000000001', 'Left');
insert into public.invoices (id, user_id, number, status, client_id, project_id, client_name, pdf_path, updated_at)
values ('f0f0f0f0-0000-4000-8000-000000000004', 'f0f0f0f0-0000-4000-8000-000000000001', 'V-1', 'void',
        'f0f0f0f0-0000-4000-8000-000000000002', 'f0f0f0f0-0000-4000-8000-000000000003', 'Left BV',
        'f0f0f0f0-0000-4000-8000-000000000001/invoices/f0f0f0f0-0000-4000-8000-000000000004.pdf',
        '2026-01-04T10:00:00Z');
