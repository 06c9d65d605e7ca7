-- Invoices of one user that shared a number before the rule: they keep it.
insert into auth.users (id, email) values ('d0d0d0d0-0000-4000-8000-000000000001', 'repeats@example.com');
insert into public.invoices (id, user_id, number, created_at) values
    ('d0d0d0d0-0000-4000-8000-000000000002', 'd0d0d0d0-0000-4000-8000-000000000001', 'R-1', '2026-01-01T10:00:00Z'),
    ('d0d0d0d0-0000-4000-8000-000000000003', 'd0d0d0d0-0000-4000-8000-000000000001', ' r-1', '2026-01-02T10:00:00Z');
