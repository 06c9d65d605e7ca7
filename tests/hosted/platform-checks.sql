-- What the row-rule cases cannot show through the row interface: the profile
-- made for a new account, what deleting an account takes with it, the stamps
-- and numbers the database keeps, the storage folders and the realtime
-- publication. Each check raises an exception naming what went wrong.

create function pg_temp.expect(ok boolean, what text) returns void language plpgsql as $$
begin
    if not coalesce(ok, false) then
        raise exception 'check failed: %', what;
    end if;
end;
$$;

create function pg_temp.as_user(id uuid) returns void language plpgsql as $$
begin
    perform set_config('request.jwt.claims', jsonb_build_object('sub', id, 'role', 'authenticated')::text, false);
    set role authenticated;
end;
$$;

-- A new account has its profile, with its e-mail address.
insert into auth.users (id, email) values
    ('11111111-1111-4111-8111-111111111111', 'ada@example.com'),
    ('22222222-2222-4222-8222-222222222222', 'bo@example.com');
select pg_temp.expect((select email from public.profiles where id = '11111111-1111-4111-8111-111111111111')
                      = 'ada@example.com', 'a new account gets its profile');

-- Updates stamp updated_at; the numbers follow the invoices typed by hand.
select pg_temp.as_user('11111111-1111-4111-8111-111111111111');
insert into public.projects (id, name, updated_at)
values ('aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa', 'Stamped', '2000-01-01T00:00:00Z');
update public.projects set name = 'Stamped again', updated_at = '2000-01-01T00:00:00Z'
where id = 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa';
select pg_temp.expect((select updated_at > '2020-01-01' from public.projects
                       where id = 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa'), 'an update stamps updated_at');
insert into public.invoices (number) values (extract(year from current_date)::text || '-0041');
select pg_temp.expect(public.next_invoice_number() = extract(year from current_date)::text || '-0042',
                      'a number typed by hand moves the sequence on');
select pg_temp.expect(public.next_invoice_number() = extract(year from current_date)::text || '-0043',
                      'the sequence counts on');
insert into public.invoices (number) values (extract(year from current_date)::text || '-9223372036854775807');
select pg_temp.expect(public.next_invoice_number() = extract(year from current_date)::text || '-0044',
                      'a typed number that one more would not fit is passed over');

-- Storage: each user's own folder of the private bucket, and nothing else.
insert into storage.objects (bucket_id, name)
values ('invoice-templates', '11111111-1111-4111-8111-111111111111/invoices/one.pdf');
do $$
begin
    insert into storage.objects (bucket_id, name)
    values ('invoice-templates', '22222222-2222-4222-8222-222222222222/invoices/theirs.pdf');
    raise exception 'check failed: an object was stored in another user''s folder';
exception when insufficient_privilege then
    null;
end;
$$;
do $$
begin
    insert into storage.objects (bucket_id, name) values ('invoice-templates', 'loose.pdf');
    raise exception 'check failed: an object was stored outside any folder';
exception when insufficient_privilege then
    null;
end;
$$;
reset role;
select pg_temp.as_user('22222222-2222-4222-8222-222222222222');
select pg_temp.expect((select count(*) from storage.objects) = 0, 'objects are read by their owner only');
reset role;
select pg_temp.expect((select public = false from storage.buckets where id = 'invoice-templates'),
                      'the bucket is private');

-- Realtime follows exactly the four synced tables, with whole deleted rows.
select pg_temp.expect((select array_agg(tablename::text order by tablename) from pg_publication_tables
                       where pubname = 'supabase_realtime')
                      = array['projects', 'tasks', 'time_entries', 'trips'], 'the realtime publication');
select pg_temp.expect((select bool_and(relreplident = 'f') from pg_class
                       where oid in ('public.projects'::regclass, 'public.tasks'::regclass,
                                     'public.time_entries'::regclass, 'public.trips'::regclass)),
                      'deleted rows are published whole');

-- The counters are never served as rows.
select pg_temp.expect(not has_table_privilege('authenticated', 'public.invoice_number_counters', 'select'),
                      'invoice number counters are not readable');

-- Deleting an account deletes every row of it.
delete from auth.users where id = '11111111-1111-4111-8111-111111111111';
select pg_temp.expect(not exists (select 1 from public.profiles where id = '11111111-1111-4111-8111-111111111111')
                      and not exists (select 1 from public.projects where user_id = '11111111-1111-4111-8111-111111111111')
                      and not exists (select 1 from public.invoices where user_id = '11111111-1111-4111-8111-111111111111')
                      and not exists (select 1 from public.invoice_number_counters
                                      where user_id = '11111111-1111-4111-8111-111111111111'),
                      'an account takes its rows with it');
delete from auth.users where id = '22222222-2222-4222-8222-222222222222';

-- The bucket takes no pages or drawings that a browser would run.
select pg_temp.expect((select allowed_mime_types @> array['application/pdf']
                              and not allowed_mime_types && array['text/html', 'image/svg+xml']
                       from storage.buckets where id = 'invoice-templates'),
                      'the bucket takes PDFs and pictures only');

-- Invoices that shared a number before numbers were unique keep it and can
-- still change; no other invoice of their user takes the number.
select pg_temp.as_user('d0d0d0d0-0000-4000-8000-000000000001');
update public.invoices set status = 'paid' where number in ('R-1', ' r-1');
select pg_temp.expect((select count(*) from public.invoices where status = 'paid') = 2,
                      'invoices that shared a number keep it and change');
do $$
begin
    insert into public.invoices (number) values ('R-1 ');
    raise exception 'check failed: a number of two older invoices was taken again';
exception when unique_violation then
    null;
end;
$$;
reset role;

-- Rows written before the bounds change as on vornelo-server: held only to
-- the bounds of the columns an update sets.
select pg_temp.as_user('e0e0e0e0-0000-4000-8000-000000000001');
update public.invoices set status = 'paid' where id = 'e0e0e0e0-0000-4000-8000-000000000002';
update public.profiles set currency = 'USD' where id = 'e0e0e0e0-0000-4000-8000-000000000001';
select pg_temp.expect((select status = 'paid' and pdf_path like '%/invoice-O-1.pdf' from public.invoices
                       where id = 'e0e0e0e0-0000-4000-8000-000000000002'),
                      'an invoice with an older PDF path is marked paid and keeps the path');
select pg_temp.expect((select currency = 'USD' and char_length(display_name) = 300 from public.profiles
                       where id = 'e0e0e0e0-0000-4000-8000-000000000001'),
                      'a profile with a long name changes its currency and keeps the name');
do $$
begin
    update public.profiles set display_name = repeat('n', 201) where id = 'e0e0e0e0-0000-4000-8000-000000000001';
    raise exception 'check failed: a name set too long was kept';
exception when check_violation then
    null;
end;
$$;
do $$
begin
    update public.invoices set pdf_path = 'e0e0e0e0-0000-4000-8000-000000000001/invoices/other.pdf'
    where id = 'e0e0e0e0-0000-4000-8000-000000000002';
    raise exception 'check failed: a PDF path set to another file was kept';
exception when check_violation then
    null;
end;
$$;
reset role;
