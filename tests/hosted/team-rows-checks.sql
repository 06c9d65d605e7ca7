-- A team's rows outlive every member: what a member made in the team passes
-- to the team's owner with the member's account, who did the work stays
-- written in every entry, no deletion but the invoice's own takes a billed
-- hour or another's hours, and members deleting at once do not deadlock.
-- Runs after team-checks.sql, with its helpers and those of platform-checks.sql.

-- Entries written before they kept their author have one now
-- (tests/hosted/before/20261223000200_entry_authors.sql).
select pg_temp.expect((select count(*) = 3000 from public.time_entries
                       where user_id = 'd5d5d5d5-0000-4000-8000-000000000001'
                         and logged_by_user_id = 'd5d5d5d5-0000-4000-8000-000000000001'
                         and logged_by_email = 'authors-owner@example.com')
                      and (select count(*) = 5000 from public.time_entries
                           where user_id = 'd5d5d5d5-0000-4000-8000-000000000002'
                             and logged_by_user_id = 'd5d5d5d5-0000-4000-8000-000000000002'
                             and logged_by_email = 'authors-member@example.com'),
                      'an entry without an author gets its user as its author');
select pg_temp.expect((select count(*) = 2000 and count(distinct logged_by_user_id) = 1
                              and bool_and(logged_by_user_id not in (select id from auth.users))
                              and bool_and(logged_by_email = 'Authors-Former@example.com')
                       from public.time_entries
                       where user_id = 'd5d5d5d5-0000-4000-8000-000000000001'
                         and started_at >= '2026-12-01'),
                      'the hours an earlier hand-over gave the owner stay the former member''s, under one id');
select pg_temp.expect(pg_temp.counted_exactly('d5d5d5d5-0000-4000-8000-000000000001')
                      and pg_temp.counted_exactly('d5d5d5d5-0000-4000-8000-000000000002'),
                      'the entries given an author are counted as they are now');
-- The owner logs the start of a former member's hour on its task: two people, two entries.
select pg_temp.as_account('d5d5d5d5-0000-4000-8000-000000000001');
insert into public.time_entries (task_id, project_id, started_at, ended_at, duration_seconds)
values (md5('authors task 2')::uuid, 'd5d5d5d5-0000-4000-8000-00000000000b', '2026-12-01T09:00:00Z',
        '2026-12-01T10:00:00Z', 3600);
select pg_temp.expect_refused(
    $$insert into public.time_entries (task_id, project_id, started_at, ended_at, duration_seconds)
      values (md5('authors task 2')::uuid, 'd5d5d5d5-0000-4000-8000-00000000000b', '2026-12-01T09:00:00Z',
              '2026-12-01T10:30:00Z', 5400)$$,
    '23505', 'a timer stop of one author sent twice was taken');
-- No change of a row changes who did its work.
update public.time_entries set logged_by_user_id = auth.uid(), logged_by_email = 'me@example.com'
where user_id = auth.uid() and started_at >= '2026-12-01' and started_at < '2026-12-02';
reset role;
select pg_temp.expect((select count(*) = 15 and bool_and(logged_by_email = 'Authors-Former@example.com')
                       from public.time_entries
                       where user_id = 'd5d5d5d5-0000-4000-8000-000000000001'
                         and started_at >= '2026-12-01' and started_at < '2026-12-02'
                         and logged_by_user_id <> 'd5d5d5d5-0000-4000-8000-000000000001'),
                      'an update named another author for the former member''s hours');

-- A small agency: its owner, three editors and a viewer, thousands of rows.
create function pg_temp.member(who text) returns uuid language sql immutable as $$
    select md5('team rows ' || who)::uuid
$$;
create function pg_temp.row_id(what text) returns uuid language sql immutable as $$
    select md5('team rows row ' || what)::uuid
$$;
insert into auth.users (id, email)
select pg_temp.member(who), 'rows-' || who || '@example.com'
from unnest('{owner,first,second,third,viewer}'::text[]) who;

select pg_temp.as_account(pg_temp.member('owner'));
insert into public.teams (id, name) values (pg_temp.row_id('team'), 'Agency');
select public.invite_team_member_by_email(pg_temp.row_id('team'), 'rows-' || who || '@example.com', role)
from (values ('first', 'editor'), ('second', 'editor'), ('third', 'editor'), ('viewer', 'viewer')) m(who, role);
reset role;
do $$
declare
    who text;
begin
    foreach who in array array['first', 'second', 'third', 'viewer'] loop
        perform pg_temp.as_account(pg_temp.member(who));
        update public.team_members set accepted_at = now()
        where team_id = pg_temp.row_id('team') and user_id = pg_temp.member(who);
        reset role;
    end loop;
end;
$$;

-- The first editor makes a team project of 1,000 tasks with 3,000 hours, the
-- team's client and an invoice design, and a project of its own.
select pg_temp.as_account(pg_temp.member('first'));
insert into public.projects (id, name, team_id) values (pg_temp.row_id('project'), 'Made by the first', pg_temp.row_id('team'));
insert into public.tasks (id, project_id, title)
select pg_temp.row_id('task ' || n), pg_temp.row_id('project'), 'Task ' || n from generate_series(1, 1000) n;
insert into public.time_entries (task_id, project_id, started_at, ended_at, duration_seconds)
select pg_temp.row_id('task ' || (1 + h % 1000)), pg_temp.row_id('project'),
       '2026-09-01T08:00:00Z'::timestamptz + make_interval(hours => h),
       '2026-09-01T09:00:00Z'::timestamptz + make_interval(hours => h), 3600
from generate_series(1, 3000) h;
insert into public.clients (id, name, team_id) values (pg_temp.row_id('client'), 'Team client', pg_temp.row_id('team'));
insert into public.invoice_templates (id, name, team_id, source_path)
values (pg_temp.row_id('design'), 'Team design', pg_temp.row_id('team'),
        pg_temp.member('first')::text || '/templates/design.pdf');
insert into public.projects (id, name) values (pg_temp.row_id('own project'), 'The first''s own');
insert into public.tasks (id, project_id, title) values (pg_temp.row_id('own task'), pg_temp.row_id('own project'), 'Own');
insert into public.time_entries (task_id, project_id, started_at, ended_at)
values (pg_temp.row_id('own task'), pg_temp.row_id('own project'), '2026-09-01T08:00:00Z', '2026-09-01T09:00:00Z');
reset role;

-- The owner logs 100 hours there and bills 20 of them on an invoice naming
-- the team's client and design; the second editor logs 20 hours starting with
-- 20 of the owner's on the same tasks, billed on another invoice of the owner
-- beside those 20 of the owner's.
select pg_temp.as_account(pg_temp.member('owner'));
insert into public.time_entries (id, task_id, project_id, started_at, ended_at, duration_seconds)
select pg_temp.row_id('owner hour ' || h), pg_temp.row_id('task ' || h), pg_temp.row_id('project'),
       '2026-10-01T08:00:00Z'::timestamptz + make_interval(hours => h),
       '2026-10-01T09:00:00Z'::timestamptz + make_interval(hours => h), 3600
from generate_series(1, 100) h;
insert into public.invoices (id, number, status, total, client_id, template_id)
values (pg_temp.row_id('owner invoice'), '2026-0001', 'sent', 2000, pg_temp.row_id('client'), pg_temp.row_id('design'));
insert into public.invoice_entries (invoice_id, time_entry_id)
select pg_temp.row_id('owner invoice'), pg_temp.row_id('owner hour ' || h) from generate_series(1, 20) h;
reset role;
select pg_temp.as_account(pg_temp.member('second'));
insert into public.time_entries (id, task_id, project_id, started_at, ended_at, duration_seconds)
select pg_temp.row_id('second hour ' || h), pg_temp.row_id('task ' || h), pg_temp.row_id('project'),
       '2026-10-01T08:00:00Z'::timestamptz + make_interval(hours => h),
       '2026-10-01T09:00:00Z'::timestamptz + make_interval(hours => h), 3600
from generate_series(81, 100) h;
reset role;
select pg_temp.as_account(pg_temp.member('owner'));
insert into public.invoices (id, number, status, total) values (pg_temp.row_id('meeting invoice'), '2026-0002', 'sent', 4000);
insert into public.invoice_entries (invoice_id, time_entry_id)
select pg_temp.row_id('meeting invoice'), pg_temp.row_id(who || ' hour ' || h)
from generate_series(81, 100) h, unnest('{owner,second}'::text[]) who;
reset role;

-- The first editor invoices the team's project, billing 50 of the owner's
-- hours under the number of the owner's first invoice, and voids another.
select pg_temp.as_account(pg_temp.member('first'));
insert into public.invoices (id, number, status, total, team_id, project_id, client_id, template_id, pdf_path)
values (pg_temp.row_id('team invoice'), '2026-0001', 'sent', 5000, pg_temp.row_id('team'), pg_temp.row_id('project'),
        pg_temp.row_id('client'), pg_temp.row_id('design'),
        pg_temp.member('first')::text || '/invoices/' || pg_temp.row_id('team invoice')::text || '.pdf');
insert into public.invoice_lines (invoice_id, task_id, title, quantity, unit_price, amount)
select pg_temp.row_id('team invoice'), pg_temp.row_id('task ' || h), 'Task ' || h, 1, 100, 100
from generate_series(21, 70) h;
insert into public.invoice_entries (invoice_id, time_entry_id)
select pg_temp.row_id('team invoice'), pg_temp.row_id('owner hour ' || h) from generate_series(21, 70) h;
insert into public.invoices (id, number, team_id) values (pg_temp.row_id('void invoice'), '2026-0002', pg_temp.row_id('team'));
select public.void_invoice(pg_temp.row_id('void invoice'));
reset role;

select set_config('request.jwt.claims', '', false);
delete from auth.users where id in (pg_temp.member('first'), pg_temp.member('second'));

select pg_temp.expect((select user_id = pg_temp.member('owner') from public.projects where id = pg_temp.row_id('project'))
                      and (select count(*) = 1000 from public.tasks
                           where project_id = pg_temp.row_id('project') and user_id = pg_temp.member('owner')),
                      'the project a member made in the team stays, with its tasks, for the team''s owner');
select pg_temp.expect((select count(*) = 100 from public.time_entries
                       where project_id = pg_temp.row_id('project') and logged_by_user_id = pg_temp.member('owner')),
                      'the owner''s hours on a project a member made stay');
select pg_temp.expect((select count(*) = 3000 from public.time_entries
                       where project_id = pg_temp.row_id('project') and user_id = pg_temp.member('owner')
                         and logged_by_user_id = pg_temp.member('first')
                         and logged_by_email = 'rows-first@example.com'),
                      'a member''s hours stay the team''s, written as the member''s work');
select pg_temp.expect((select count(*) = 20 from public.invoice_entries where invoice_id = pg_temp.row_id('owner invoice'))
                      and (select client_id = pg_temp.row_id('client') and template_id = pg_temp.row_id('design')
                           from public.invoices where id = pg_temp.row_id('owner invoice'))
                      and (select user_id = pg_temp.member('owner') from public.clients where id = pg_temp.row_id('client'))
                      and (select user_id = pg_temp.member('owner') and source_path is null
                           from public.invoice_templates where id = pg_temp.row_id('design')),
                      'the owner''s invoice keeps its hours, and the team''s client and design stay with the owner');
select pg_temp.expect((select user_id = pg_temp.member('owner') and number = '2026-0001' and pdf_path is null
                              and status = 'sent' and total = 5000
                       from public.invoices where id = pg_temp.row_id('team invoice'))
                      and (select count(*) = 50 from public.invoice_lines where invoice_id = pg_temp.row_id('team invoice'))
                      and (select count(*) = 50 from public.invoice_entries where invoice_id = pg_temp.row_id('team invoice'))
                      and (select count(*) = 10 from public.unbilled_time_entries
                           where logged_by_user_id = pg_temp.member('owner')
                             and project_id = pg_temp.row_id('project')),
                      'a member''s invoice of the team''s work stays with its number, lines and links');
select pg_temp.expect((select user_id = pg_temp.member('owner') and status = 'void'
                       from public.invoices where id = pg_temp.row_id('void invoice')),
                      'a member''s void invoice of the team stays void, with the owner');
select pg_temp.expect((select count(*) = 40 from public.invoice_entries where invoice_id = pg_temp.row_id('meeting invoice'))
                      and (select count(*) = 20 from public.time_entries
                           where logged_by_user_id = pg_temp.member('second') and user_id = pg_temp.member('owner')),
                      'two people in one meeting are two hours, after either leaves');
select pg_temp.expect(not exists (select 1 from public.projects where id = pg_temp.row_id('own project'))
                      and not exists (select 1 from public.time_entries where project_id = pg_temp.row_id('own project')),
                      'what was the member''s alone goes with the account');
select pg_temp.expect(pg_temp.counted_exactly(pg_temp.member('owner'))
                      and not exists (select 1 from private.account_row_bytes
                                      where user_id in (pg_temp.member('first'), pg_temp.member('second')))
                      and not exists (select 1 from private.account_row_bytes_owed),
                      'the owner''s count holds what passed to it, the members leave none');
select pg_temp.as_account(pg_temp.member('owner'));
select pg_temp.expect_refused(
    $$insert into public.invoices (number) values (' 2026-0001')$$, '23505',
    'a new invoice took the number that invoices passed to its user hold');
reset role;

-- Deleting a task or a project takes only the hours the caller may delete:
-- never a billed one, and another's only with the project's owner.
select pg_temp.as_account(pg_temp.member('third'));
insert into public.tasks (id, project_id, title)
select pg_temp.row_id('third task ' || n), pg_temp.row_id('project'), 'Third''s ' || n from generate_series(1, 4) n;
insert into public.time_entries (id, task_id, project_id, started_at, ended_at)
select pg_temp.row_id('third hour ' || n), pg_temp.row_id('third task ' || n), pg_temp.row_id('project'),
       '2026-11-01T08:00:00Z', '2026-11-01T09:00:00Z'
from generate_series(1, 4) n;
reset role;
select pg_temp.as_account(pg_temp.member('owner'));
insert into public.time_entries (task_id, project_id, started_at, ended_at)
values (pg_temp.row_id('third task 1'), pg_temp.row_id('project'), '2026-11-01T10:00:00Z', '2026-11-01T11:00:00Z');
insert into public.invoice_entries (invoice_id, time_entry_id)
values (pg_temp.row_id('owner invoice'), pg_temp.row_id('third hour 2'));
reset role;
select pg_temp.as_account(pg_temp.member('third'));
select pg_temp.expect_refused(
    format('delete from public.tasks where id = %L', pg_temp.row_id('third task 1')), '42501',
    'an editor''s deletion of a shared task took the owner''s hours');
select pg_temp.expect_refused(
    format('delete from public.tasks where id = %L', pg_temp.row_id('third task 2')), '23503',
    'a task''s deletion took a billed hour');
select pg_temp.expect_refused(
    format('delete from public.time_entries where id = %L', pg_temp.row_id('third hour 2')), '23503',
    'an entry on an invoice was deleted outside the invoice');
delete from public.tasks where id = pg_temp.row_id('third task 3');
reset role;
select pg_temp.expect((select count(*) = 2 from public.time_entries where task_id = pg_temp.row_id('third task 1'))
                      and (select count(*) = 21 from public.invoice_entries where invoice_id = pg_temp.row_id('owner invoice'))
                      and not exists (select 1 from public.tasks where id = pg_temp.row_id('third task 3')),
                      'the refused deletions kept every hour; a task of one''s own hours went');
select pg_temp.as_account(pg_temp.member('owner'));
delete from public.tasks where id = pg_temp.row_id('third task 1');
select pg_temp.expect_refused(
    format('delete from public.projects where id = %L', pg_temp.row_id('project')), '23503',
    'a project''s deletion took its billed hours');
reset role;
select pg_temp.expect(not exists (select 1 from public.tasks where id = pg_temp.row_id('third task 1'))
                      and exists (select 1 from public.projects where id = pg_temp.row_id('project')),
                      'the project''s owner deletes a task with a member''s hours');

-- A project deleted with trips that name one of its tasks counts each trip once.
select pg_temp.as_account(pg_temp.member('owner'));
insert into public.projects (id, name) values (pg_temp.row_id('trip project'), 'Trips');
insert into public.tasks (id, project_id, title) values (pg_temp.row_id('trip task'), pg_temp.row_id('trip project'), 'Drive');
insert into public.trips (project_id, task_id, started_at, purpose, updated_at)
select pg_temp.row_id('trip project'), pg_temp.row_id('trip task'), '2026-11-02T08:00:00Z', repeat('p', 900),
       '2026-11-02T08:00:00Z'
from generate_series(1, 20);
delete from public.projects where id = pg_temp.row_id('trip project');
reset role;
select pg_temp.expect(pg_temp.counted_exactly(pg_temp.member('owner'))
                      and (select count(*) = 20 from public.trips where purpose = repeat('p', 900) and project_id is null),
                      'trips cleared of a deleted project and its task are counted once');
select set_config('request.jwt.claims', '', false);
delete from auth.users where id in (pg_temp.member('owner'), pg_temp.member('third'), pg_temp.member('viewer'),
                                   'd5d5d5d5-0000-4000-8000-000000000001', 'd5d5d5d5-0000-4000-8000-000000000002');


-- Two members each delete a project of theirs holding trips of the other, 40
-- times at once; then ten pairs of members delete their accounts at once,
-- each holding hours and trips in the other's team project. None is refused
-- as a deadlock, and every count stays exact.
insert into auth.users (id, email)
select pg_temp.member(who), 'rows-' || who || '@example.com'
from unnest(array['lead', 'left', 'right'] || array(select 'pair ' || side || n
                                                    from generate_series(1, 10) n, unnest('{a,b}'::text[]) side)) who;
insert into public.teams (id, owner_id, name)
select pg_temp.row_id(name), pg_temp.member('lead'), name
from unnest(array['busy team'] || array(select 'pair team ' || n from generate_series(1, 10) n)) name;
insert into private.team_members (team_id, user_id, email, role, accepted_at)
select pg_temp.row_id(case when u.email like 'rows-pair %' then 'pair team ' || substr(u.email, 12, length(u.email) - 23)
                           else 'busy team' end), u.id, u.email, 'editor', now()
from auth.users u where u.email like 'rows-left@%' or u.email like 'rows-right@%' or u.email like 'rows-pair %';
insert into public.projects (id, user_id, team_id, name)
select pg_temp.row_id(side || ' project ' || round), pg_temp.member(side), pg_temp.row_id('busy team'), side || round
from generate_series(1, 40) round, unnest('{left,right}'::text[]) side;
insert into public.trips (user_id, project_id, started_at, updated_at)
select pg_temp.member(driver), pg_temp.row_id(side || ' project ' || round), '2026-11-03T08:00:00Z', '2026-11-03T08:00:00Z'
from generate_series(1, 40) round, generate_series(1, 20) trip,
     (values ('left', 'right'), ('right', 'left')) s(side, driver);

-- Runs the two statements at once in sessions of their own, each with its
-- claims (none: the auth service); answers how many were refused.
create function pg_temp.at_once(first_claims jsonb, first_statement text, second_claims jsonb, second_statement text)
returns integer language plpgsql as $$
declare
    elsewhere constant text := format('host=127.0.0.1 port=%s dbname=%s user=postgres',
                                      current_setting('port'), current_database());
    wrapped constant text := 'do $do$ begin perform set_config(''request.jwt.claims'', %L, true); %s%s; end $do$';
    refused integer := 0;
    session text;
begin
    perform dblink_connect('first_session', elsewhere);
    perform dblink_connect('second_session', elsewhere);
    perform dblink_exec('first_session', 'set deadlock_timeout = ''50ms''');
    perform dblink_exec('second_session', 'set deadlock_timeout = ''50ms''');
    perform dblink_send_query('first_session', format(wrapped, coalesce(first_claims::text, ''),
        case when first_claims is null then '' else 'set local role authenticated; ' end, first_statement));
    perform dblink_send_query('second_session', format(wrapped, coalesce(second_claims::text, ''),
        case when second_claims is null then '' else 'set local role authenticated; ' end, second_statement));
    foreach session in array array['first_session', 'second_session'] loop
        perform * from dblink_get_result(session, false) as r(status text);
        if dblink_error_message(session) <> 'OK' then
            refused := refused + 1;
            raise notice 'refused: %', dblink_error_message(session);
        end if;
        perform * from dblink_get_result(session, false) as r(status text);
        perform dblink_disconnect(session);
    end loop;
    return refused;
end;
$$;

create function pg_temp.claims_of(who text) returns jsonb language sql as $$
    select jsonb_build_object('sub', pg_temp.member(who), 'role', 'authenticated')
$$;

select pg_temp.expect(sum(pg_temp.at_once(
                          pg_temp.claims_of('left'),
                          format('delete from public.projects where id = %L', pg_temp.row_id('left project ' || round)),
                          pg_temp.claims_of('right'),
                          format('delete from public.projects where id = %L', pg_temp.row_id('right project ' || round))))
                      = 0,
                      'two members deleting projects that hold each other''s trips deadlocked')
from generate_series(1, 40) round;
select pg_temp.expect(not exists (select 1 from public.projects where team_id = pg_temp.row_id('busy team'))
                      and (select count(*) = 1600 from public.trips
                           where user_id in (pg_temp.member('left'), pg_temp.member('right')) and project_id is null)
                      and pg_temp.counted_exactly(pg_temp.member('left'))
                      and pg_temp.counted_exactly(pg_temp.member('right'))
                      and not exists (select 1 from private.account_row_bytes_owed),
                      'the projects went, their trips stayed, and both counts are exact');

-- Each of a pair made a team project where the other logged hours and trips.
insert into public.projects (id, user_id, team_id, name)
select pg_temp.row_id(side || n || ' project'), pg_temp.member('pair ' || side || n), pg_temp.row_id('pair team ' || n),
       'Pair'
from generate_series(1, 10) n, unnest('{a,b}'::text[]) side;
insert into public.tasks (id, user_id, project_id, title)
select pg_temp.row_id(side || n || ' task ' || k), pg_temp.member('pair ' || side || n),
       pg_temp.row_id(side || n || ' project'), 'Pair task'
from generate_series(1, 10) n, unnest('{a,b}'::text[]) side, generate_series(1, 20) k;
insert into public.time_entries (user_id, task_id, project_id, started_at, ended_at)
select pg_temp.member('pair ' || worker || n), pg_temp.row_id(side || n || ' task ' || k),
       pg_temp.row_id(side || n || ' project'), t, t + interval '1 hour'
from generate_series(1, 10) n, (values ('a', 'b'), ('b', 'a'), ('a', 'a'), ('b', 'b')) s(side, worker),
     generate_series(1, 20) k, generate_series(timestamptz '2026-11-04', timestamptz '2026-11-04 09:00', interval '1 hour') t;
insert into public.trips (user_id, project_id, task_id, started_at, updated_at)
select pg_temp.member('pair ' || worker || n), pg_temp.row_id(side || n || ' project'),
       pg_temp.row_id(side || n || ' task ' || k), '2026-11-04T08:00:00Z', '2026-11-04T08:00:00Z'
from generate_series(1, 10) n, (values ('a', 'b'), ('b', 'a')) s(side, worker), generate_series(1, 20) k;

select pg_temp.expect(sum(pg_temp.at_once(
                          null, format('delete from auth.users where id = %L', pg_temp.member('pair a' || n)),
                          null, format('delete from auth.users where id = %L', pg_temp.member('pair b' || n))))
                      = 0,
                      'two members deleting their accounts at once deadlocked')
from generate_series(1, 10) n;
select pg_temp.expect((select count(*) = 20 from public.projects where name = 'Pair' and user_id = pg_temp.member('lead'))
                      and (select count(*) = 8000 from public.time_entries
                           where user_id = pg_temp.member('lead') and logged_by_user_id <> pg_temp.member('lead'))
                      and (select count(*) = 400 from public.trips where user_id = pg_temp.member('lead'))
                      and pg_temp.counted_exactly(pg_temp.member('lead'))
                      and not exists (select 1 from private.account_row_bytes_owed),
                      'the pairs'' team projects stayed whole with the team''s owner, counted exactly');
select set_config('request.jwt.claims', '', false);
delete from auth.users where email like 'rows-%@example.com';

-- An upload that passed the storage rule before its account's deletion, and
-- commits after it, is found by the deletion's last sweep of the folder.
insert into auth.users (id, email) values (pg_temp.member('uploader'), 'rows-uploader@example.com');
do $$
declare
    elsewhere constant text := format('host=127.0.0.1 port=%s dbname=%s user=postgres',
                                      current_setting('port'), current_database());
    folder constant text := pg_temp.member('uploader')::text;
begin
    perform dblink_connect('upload', elsewhere);
    perform dblink_connect('deletion', elsewhere);
    perform dblink_exec('upload', 'begin');
    perform dblink_exec('upload', format('set local request.jwt.claims = %L',
                                         jsonb_build_object('sub', folder, 'role', 'authenticated')));
    perform dblink_exec('upload', 'set local role authenticated');
    perform dblink_exec('upload', format('insert into storage.objects (bucket_id, name) values (%L, %L)',
                                         'invoice-templates', folder || '/invoices/late.pdf'));
    perform dblink_send_query('deletion', format('delete from auth.users where id = %L', folder));
    perform pg_sleep(0.3);
    if dblink_is_busy('deletion') = 0 then
        -- The deletion answered while the upload was under way: its sweep comes now.
        perform * from dblink_get_result('deletion', false) as r(status text);
        delete from storage.objects where name like folder || '/%';
        perform dblink_exec('upload', 'commit');
    else
        perform dblink_exec('upload', 'commit');
        perform * from dblink_get_result('deletion', false) as r(status text);
        delete from storage.objects where name like folder || '/%';
    end if;
    perform * from dblink_get_result('deletion', false) as r(status text);
    perform dblink_disconnect('upload');
    perform dblink_disconnect('deletion');
    perform pg_temp.expect(not exists (select 1 from storage.objects where name like folder || '/%')
                           and not exists (select 1 from auth.users where id = folder::uuid),
                           'an upload committed after its account''s deletion outlived the account');
end;
$$;
