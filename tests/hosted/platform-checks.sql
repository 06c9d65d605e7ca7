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

-- Runs a statement that must be refused with the error code `code`.
create function pg_temp.expect_refused(statement text, code text, what text) returns void language plpgsql as $$
begin
    execute statement;
    raise exception 'check failed: %', what;
exception when others then
    if sqlstate <> code then
        raise;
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

-- A token of a deleted account, still valid for a while, stores nothing more.
insert into auth.users (id, email) values ('5a5a5a5a-0000-4000-8000-000000000001', 'gone@example.com');
select pg_temp.as_user('5a5a5a5a-0000-4000-8000-000000000001');
insert into storage.objects (bucket_id, name)
values ('invoice-templates', '5a5a5a5a-0000-4000-8000-000000000001/invoices/before.pdf');
reset role;
delete from storage.objects where name like '5a5a5a5a-0000-4000-8000-000000000001/%';
delete from auth.users where id = '5a5a5a5a-0000-4000-8000-000000000001';
select pg_temp.as_user('5a5a5a5a-0000-4000-8000-000000000001');
select pg_temp.expect_refused(
    $$insert into storage.objects (bucket_id, name)
      values ('invoice-templates', '5a5a5a5a-0000-4000-8000-000000000001/invoices/after.pdf')$$,
    '42501', 'a deleted account''s token stored an object');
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

-- The AI allowance: counted per account and day, by the service role only.
insert into auth.users (id, email) values ('33333333-3333-4333-8333-333333333333', 'cy@example.com');
select pg_temp.expect(not has_function_privilege('authenticated',
                          'public.ai_allowance_take(uuid, bigint, bigint, bigint)', 'execute')
                      and not has_function_privilege('anon',
                          'public.ai_allowance_take(uuid, bigint, bigint, bigint)', 'execute'),
                      'users cannot count AI calls themselves');
set role service_role;
select pg_temp.expect(public.ai_allowance_take('33333333-3333-4333-8333-333333333333', 300, 3, 1000) = 0
                      and public.ai_allowance_take('33333333-3333-4333-8333-333333333333', 300, 3, 1000) = 0,
                      'calls within the allowance are counted');
select pg_temp.expect(public.ai_allowance_take('33333333-3333-4333-8333-333333333333', 500, 3, 1000)
                      between 1 and 86400, 'a call past the tokens of the day waits for the next day');
select pg_temp.expect(public.ai_allowance_take('33333333-3333-4333-8333-333333333333', 300, 3, 1000) = 0
                      and public.ai_allowance_take('33333333-3333-4333-8333-333333333333', 1, 3, 1000) > 0,
                      'a refused call is not counted; the calls of the day are');
reset role;
update private.ai_usage set day = day - 1 where user_id = '33333333-3333-4333-8333-333333333333';
set role service_role;
select pg_temp.expect(public.ai_allowance_take('33333333-3333-4333-8333-333333333333', 300, 3, 1000) = 0,
                      'a new day brings a new allowance');
reset role;
select pg_temp.expect((select count(*) from private.ai_usage) = 1, 'only the current day is kept');
delete from auth.users where id = '33333333-3333-4333-8333-333333333333';

-- An account has at most 50 invitations waiting for an answer.
insert into auth.users (id, email)
select ('44444444-4444-4444-8444-' || lpad(n::text, 12, '0'))::uuid, 'invitee' || n || '@example.com'
from generate_series(1, 51) n;
insert into auth.users (id, email) values ('55555555-5555-4555-8555-555555555555', 'inviter@example.com');
select pg_temp.as_user('55555555-5555-4555-8555-555555555555');
do $$
declare
    team uuid;
begin
    for n in 1..51 loop
        if n % 9 = 1 then
            insert into public.teams (name) values ('Bound ' || n) returning id into team;
        end if;
        begin
            perform public.invite_team_member_by_email(team, 'invitee' || n || '@example.com', 'viewer');
            if n = 51 then
                raise exception 'check failed: one account had 51 invitations waiting';
            end if;
        exception when check_violation then
            if n < 51 then
                raise;
            end if;
        end;
    end loop;
end;
$$;
reset role;
delete from auth.users where id = '55555555-5555-4555-8555-555555555555' or email like 'invitee%@example.com';

-- Rows count against the account's quota; deleting gives the bytes back.
insert into auth.users (id, email) values ('66666666-6666-4666-8666-666666666666', 'dee@example.com');
select set_config('vornelo.row_bytes_per_user', '200000', false);
select pg_temp.as_user('66666666-6666-4666-8666-666666666666');
insert into public.projects (id, name) values ('bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb', 'Quota');
reset role;
create temporary table row_quota_before as
    select bytes from private.account_row_bytes where user_id = '66666666-6666-4666-8666-666666666666';
select pg_temp.as_user('66666666-6666-4666-8666-666666666666');
do $$
begin
    for n in 1..4 loop
        begin
            insert into public.tasks (project_id, title, description)
            values ('bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb', 'Large', repeat('x', 60000));
            if n = 4 then
                raise exception 'check failed: a row past the quota was written';
            end if;
        exception when sqlstate '54000' then
            if n < 4 then
                raise;
            end if;
        end;
    end loop;
    update public.tasks set description = 'short' where project_id = 'bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb';
end;
$$;
insert into public.invoices (id, number) values ('cccccccc-cccc-4ccc-8ccc-cccccccccccc', 'Q-1');
insert into public.invoice_lines (invoice_id, title, description)
values ('cccccccc-cccc-4ccc-8ccc-cccccccccccc', 'Work', repeat('y', 60000));
delete from public.invoices where id = 'cccccccc-cccc-4ccc-8ccc-cccccccccccc';
delete from public.tasks where project_id = 'bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb';
reset role;
select pg_temp.expect((select bytes from private.account_row_bytes where user_id = '66666666-6666-4666-8666-666666666666')
                      = (select bytes from row_quota_before), 'deleted rows give their bytes back');
select set_config('vornelo.row_bytes_per_user', '', false);
delete from auth.users where id = '66666666-6666-4666-8666-666666666666';
select pg_temp.expect(not exists (select 1 from private.account_row_bytes
                                  where user_id = '66666666-6666-4666-8666-666666666666'),
                      'a deleted account leaves no count behind');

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

-- One of them renamed onto a number another invoice holds is refused; renamed
-- onto a number of its own, it holds that one.
select pg_temp.as_user('d0d0d0d0-0000-4000-8000-000000000001');
insert into public.invoices (number) values ('S-1');
select pg_temp.expect_refused(
    $$update public.invoices set number = 's-1 ' where id = 'd0d0d0d0-0000-4000-8000-000000000003'$$, '23505',
    'an invoice left out of the number rule took a number held by another');
update public.invoices set number = 'R-2' where id = 'd0d0d0d0-0000-4000-8000-000000000003';
select pg_temp.expect_refused($$insert into public.invoices (number) values ('r-2')$$, '23505',
                              'the number a left-out invoice was renamed to was taken again');
select pg_temp.expect_refused(
    $$update public.invoices set number = 'R-1' where id = 'd0d0d0d0-0000-4000-8000-000000000003'$$, '23505',
    'a renamed invoice went back to a number another invoice holds');
reset role;

-- A void invoice written before: the client and the project it names are
-- deleted, and it keeps all else.
select pg_temp.as_user('f0f0f0f0-0000-4000-8000-000000000001');
delete from public.clients where id = 'f0f0f0f0-0000-4000-8000-000000000002';
delete from public.projects where id = 'f0f0f0f0-0000-4000-8000-000000000003';
reset role;
select pg_temp.expect((select count(*) = 0 from public.clients where user_id = 'f0f0f0f0-0000-4000-8000-000000000001')
                      and (select count(*) = 0 from public.projects
                           where user_id = 'f0f0f0f0-0000-4000-8000-000000000001'),
                      'a client and a project named on a void invoice are deleted');
select pg_temp.expect((select status = 'void' and number = 'V-1' and client_name = 'Left BV'
                              and pdf_path = user_id::text || '/invoices/' || id::text || '.pdf'
                              and client_id is null and project_id is null
                              and updated_at = '2026-01-04T10:00:00Z'
                       from public.invoices where id = 'f0f0f0f0-0000-4000-8000-000000000004'),
                      'the void invoice keeps its number, PDF and printed names');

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

-- A row's stamp only rises: past a stamp stored ahead of the clock, and past
-- the version that another transaction committed after this one began.
create extension dblink;
select set_config('request.jwt.claims', '', false);
insert into auth.users (id, email) values ('a7a7a7a7-0000-4000-8000-000000000001', 'stamps@example.com');
do $$
begin
    insert into public.projects (id, user_id, name, updated_at)
    values ('a7a7a7a7-0000-4000-8000-000000000002', 'a7a7a7a7-0000-4000-8000-000000000001', 'Ahead',
            now() + interval '1 hour');
    update public.projects set name = 'Ahead again' where id = 'a7a7a7a7-0000-4000-8000-000000000002';
    perform pg_temp.expect((select updated_at > now() + interval '1 hour' from public.projects
                            where id = 'a7a7a7a7-0000-4000-8000-000000000002'),
                           'an update stamps a row later than its stamp ahead of the clock');
end;
$$;
insert into public.projects (id, user_id, name)
values ('a7a7a7a7-0000-4000-8000-000000000003', 'a7a7a7a7-0000-4000-8000-000000000001', 'Shared');
do $$
declare
    elsewhere constant text := format('host=127.0.0.1 port=%s dbname=%s user=postgres',
                                      current_setting('port'), current_database());
    committed timestamptz;
begin
    -- This transaction has begun; another one writes the row and commits.
    perform dblink_exec(elsewhere, 'update public.projects set name = ''Elsewhere'' '
                                   'where id = ''a7a7a7a7-0000-4000-8000-000000000003''');
    select updated_at into committed from public.projects where id = 'a7a7a7a7-0000-4000-8000-000000000003';
    perform pg_temp.expect(committed > now(), 'the other transaction committed its version');
    update public.projects set name = 'Here' where id = 'a7a7a7a7-0000-4000-8000-000000000003';
    perform pg_temp.expect((select updated_at > committed from public.projects
                            where id = 'a7a7a7a7-0000-4000-8000-000000000003'),
                           'an update stamps a row later than the version committed after its transaction began');
end;
$$;
delete from auth.users where id = 'a7a7a7a7-0000-4000-8000-000000000001';

\ir team-checks.sql

\ir timer-checks.sql
