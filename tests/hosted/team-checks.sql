-- What the members of a team do to each other's rows: a member's account
-- deleted leaves the team's projects whole, two members writing at once do
-- not deadlock, and deleting a row reaches the rows that refer to it through
-- an index. Runs after platform-checks.sql, with its helpers.

-- The bytes counted for an account are those of its rows.
create function pg_temp.counted_exactly(account uuid) returns boolean language sql as $$
    select coalesce((select bytes from private.account_row_bytes where user_id = account), 0)
           = coalesce((select sum(s) from (
                 select octet_length(to_jsonb(r)::text) s from public.profiles r where r.id = account
                 union all select octet_length(to_jsonb(r)::text) from public.teams r where r.owner_id = account
                 union all select octet_length(to_jsonb(r)::text) from public.projects r where r.user_id = account
                 union all select octet_length(to_jsonb(r)::text) from public.tasks r where r.user_id = account
                 union all select octet_length(to_jsonb(r)::text) from public.time_entries r where r.user_id = account
                 union all select octet_length(to_jsonb(r)::text) from public.clients r where r.user_id = account
                 union all select octet_length(to_jsonb(r)::text) from public.trips r where r.user_id = account
                 union all select octet_length(to_jsonb(r)::text) from public.invoice_templates r
                           where r.user_id = account
                 union all select octet_length(to_jsonb(r)::text) from public.invoices r where r.user_id = account
                 union all select octet_length(to_jsonb(l)::text) from public.invoice_lines l
                           join public.invoices i on i.id = l.invoice_id where i.user_id = account) sizes), 0)
$$;

-- Signs in as the row interface does, the token carrying the account's e-mail address.
create function pg_temp.as_account(id uuid) returns void language plpgsql as $$
begin
    perform set_config('request.jwt.claims', jsonb_build_object('sub', id, 'role', 'authenticated',
                                                                'email', (select email from auth.users u
                                                                          where u.id = as_account.id))::text,
                       false);
    set role authenticated;
end;
$$;

-- The owner of a team project and an editor of it work on it as the row
-- interface lets them, the editor still in the team or removed from it before.
-- The rows are kept in team_work by name.
create temporary table team_work (editor uuid, name text, id uuid);

create function pg_temp.work_on_team_project(owner uuid, editor uuid, removed_before boolean)
returns void language plpgsql as $$
declare
    team uuid;
    project uuid;
    own_project uuid;
    own_task uuid;
    editors_task uuid;
    owners_task uuid;
    owners_entry uuid;
    editors_entry uuid;
    editors_entry_on_own_task uuid;
    billed_trip uuid;
    unbilled_trip uuid;
    invoice uuid;
    line uuid;
    editor_email text := (select email from auth.users where id = editor);
begin
    perform pg_temp.as_account(owner);
    insert into public.teams (name) values ('Studio') returning id into team;
    perform public.invite_team_member_by_email(team, editor_email, 'editor');
    insert into public.projects (name, team_id) values ('Team project', team) returning id into project;
    insert into public.tasks (project_id, title) values (project, 'Owner''s task') returning id into owners_task;
    reset role;
    perform pg_temp.as_account(editor);
    update public.team_members set accepted_at = now() where team_id = team and user_id = editor;
    insert into public.tasks (project_id, title) values (project, 'Editor''s task') returning id into editors_task;
    insert into public.time_entries (task_id, project_id, started_at, ended_at, duration_seconds)
    values (owners_task, project, '2026-12-01T09:00:00Z', '2026-12-01T10:00:00Z', 3600)
    returning id into editors_entry;
    insert into public.time_entries (task_id, project_id, started_at, ended_at, duration_seconds)
    values (editors_task, project, '2026-12-01T11:00:00Z', '2026-12-01T12:00:00Z', 3600)
    returning id into editors_entry_on_own_task;
    insert into public.trips (project_id, started_at, distance_m, billable)
    values (project, '2026-12-01T08:00:00Z', 12000, true) returning id into billed_trip;
    insert into public.trips (project_id, started_at, distance_m) values (project, '2026-12-02T08:00:00Z', 5000)
    returning id into unbilled_trip;
    insert into public.projects (name) values ('Editor''s own') returning id into own_project;
    insert into public.tasks (project_id, title) values (own_project, 'Editor''s own task') returning id into own_task;
    insert into public.time_entries (task_id, project_id, started_at, ended_at)
    values (own_task, own_project, '2026-12-03T09:00:00Z', '2026-12-03T10:00:00Z');
    insert into public.trips (project_id, task_id, started_at) values (own_project, own_task, '2026-12-03T08:00:00Z');
    reset role;
    perform pg_temp.as_account(owner);
    insert into public.time_entries (task_id, project_id, started_at, ended_at, duration_seconds)
    values (editors_task, project, '2026-12-01T13:00:00Z', '2026-12-01T14:00:00Z', 3600)
    returning id into owners_entry;
    insert into public.invoices (number, project_id, status, total) values ('T-' || editor, project, 'sent', 300)
    returning id into invoice;
    insert into public.invoice_lines (invoice_id, task_id, title, quantity, unit_price, amount)
    values (invoice, editors_task, 'Editor''s task', 2, 100, 200) returning id into line;
    insert into public.invoice_entries (invoice_id, time_entry_id)
    values (invoice, owners_entry), (invoice, editors_entry), (invoice, editors_entry_on_own_task);
    insert into public.invoice_trips (invoice_id, trip_id) values (invoice, billed_trip);
    if removed_before then
        delete from public.team_members where team_id = team and user_id = editor;
    end if;
    reset role;
    insert into team_work values (editor, 'own project', own_project), (editor, 'editor''s task', editors_task),
        (editor, 'owner''s entry', owners_entry), (editor, 'editor''s entry', editors_entry),
        (editor, 'editor''s entry on own task', editors_entry_on_own_task), (editor, 'billed trip', billed_trip),
        (editor, 'unbilled trip', unbilled_trip), (editor, 'invoice', invoice), (editor, 'line', line);
end;
$$;

-- What stays of the team project once the editor's account is gone.
create function pg_temp.expect_team_project_whole(owner uuid, editor uuid, editor_email text)
returns void language plpgsql as $$
declare
    work jsonb := (select jsonb_object_agg(name, id) from team_work w where w.editor = expect_team_project_whole.editor);
begin
    perform pg_temp.expect((select user_id = owner from public.tasks where id = (work ->> 'editor''s task')::uuid),
                           'the editor''s task in the team project stays, with the project''s owner');
    perform pg_temp.expect((select user_id = owner from public.time_entries
                            where id = (work ->> 'owner''s entry')::uuid),
                           'the owner''s hours on the editor''s task stay');
    perform pg_temp.expect((select count(*) = 2 from public.time_entries
                            where id in ((work ->> 'editor''s entry')::uuid,
                                         (work ->> 'editor''s entry on own task')::uuid)
                                  and user_id = owner and logged_by_user_id = editor
                                  and logged_by_email = editor_email),
                           'the editor''s hours in the team project stay with its owner, saying who logged them');
    perform pg_temp.expect((select count(*) = 3 from public.invoice_entries
                            where invoice_id = (work ->> 'invoice')::uuid),
                           'the owner''s invoice keeps every entry it billed');
    perform pg_temp.expect((select task_id = (work ->> 'editor''s task')::uuid from public.invoice_lines
                            where id = (work ->> 'line')::uuid),
                           'the invoice line keeps its task');
    perform pg_temp.expect((select user_id = owner from public.trips where id = (work ->> 'billed trip')::uuid)
                           and exists (select 1 from public.invoice_trips
                                       where trip_id = (work ->> 'billed trip')::uuid),
                           'a trip the owner billed stays on the invoice');
    perform pg_temp.expect((select user_id = owner from public.trips where id = (work ->> 'unbilled trip')::uuid),
                           'the editor''s trip on the team project stays, with the project''s owner');
    perform pg_temp.expect(not exists (select 1 from public.projects where id = (work ->> 'own project')::uuid)
                           and not exists (select 1 from public.tasks
                                           where project_id = (work ->> 'own project')::uuid)
                           and not exists (select 1 from public.trips where user_id = editor),
                           'the editor''s own project goes with the account');
    perform pg_temp.expect(pg_temp.counted_exactly(owner), 'the owner''s row bytes count what it now holds');
    perform pg_temp.expect(not exists (select 1 from private.account_row_bytes where user_id = editor)
                           and not exists (select 1 from private.account_row_bytes_owed where user_id = editor),
                           'the deleted account leaves no count behind');
end;
$$;

-- The editor's account is deleted as the auth service deletes it, without request claims.
insert into auth.users (id, email) values
    ('b1b1b1b1-0000-4000-8000-000000000001', 'team-owner@example.com'),
    ('b1b1b1b1-0000-4000-8000-000000000002', 'team-editor@example.com'),
    ('b1b1b1b1-0000-4000-8000-000000000003', 'former-editor@example.com');
select pg_temp.work_on_team_project('b1b1b1b1-0000-4000-8000-000000000001',
                                    'b1b1b1b1-0000-4000-8000-000000000002', false);
select pg_temp.work_on_team_project('b1b1b1b1-0000-4000-8000-000000000001',
                                    'b1b1b1b1-0000-4000-8000-000000000003', true);
select set_config('request.jwt.claims', '', false);
delete from auth.users where id = 'b1b1b1b1-0000-4000-8000-000000000002';
select pg_temp.expect_team_project_whole('b1b1b1b1-0000-4000-8000-000000000001',
                                         'b1b1b1b1-0000-4000-8000-000000000002', 'team-editor@example.com');
delete from auth.users where id = 'b1b1b1b1-0000-4000-8000-000000000003';
select pg_temp.expect_team_project_whole('b1b1b1b1-0000-4000-8000-000000000001',
                                         'b1b1b1b1-0000-4000-8000-000000000003', 'former-editor@example.com');
delete from auth.users where id = 'b1b1b1b1-0000-4000-8000-000000000001';

-- Two members of a team each delete a task of the other that holds their own
-- hours, at the same moment, in separate sessions: neither is refused as a
-- deadlock, and both accounts' counts stay exact.
select set_config('request.jwt.claims', '', false);
insert into auth.users (id, email) values
    ('c2c2c2c2-0000-4000-8000-00000000000a', 'first-member@example.com'),
    ('c2c2c2c2-0000-4000-8000-00000000000b', 'second-member@example.com');
insert into public.teams (id, owner_id, name)
values ('c2c2c2c2-0000-4000-8000-000000000001', 'c2c2c2c2-0000-4000-8000-00000000000a', 'Pair');
insert into private.team_members (team_id, user_id, email, role, accepted_at)
values ('c2c2c2c2-0000-4000-8000-000000000001', 'c2c2c2c2-0000-4000-8000-00000000000b',
        'second-member@example.com', 'editor', now());
insert into public.projects (id, user_id, team_id, name)
values ('c2c2c2c2-0000-4000-8000-000000000002', 'c2c2c2c2-0000-4000-8000-00000000000a',
        'c2c2c2c2-0000-4000-8000-000000000001', 'Shared');

-- Each round's two tasks are one member's each and hold many hours of the other.
insert into public.tasks (user_id, project_id, title)
select member, 'c2c2c2c2-0000-4000-8000-000000000002', title || round
from generate_series(1, 10) round,
     (values ('c2c2c2c2-0000-4000-8000-00000000000a'::uuid, 'First''s '),
             ('c2c2c2c2-0000-4000-8000-00000000000b'::uuid, 'Second''s ')) m(member, title);
insert into public.time_entries (user_id, task_id, project_id, started_at, ended_at)
select case when k.user_id = 'c2c2c2c2-0000-4000-8000-00000000000a' then 'c2c2c2c2-0000-4000-8000-00000000000b'::uuid
            else 'c2c2c2c2-0000-4000-8000-00000000000a'::uuid end,
       k.id, k.project_id, t, t + interval '1 minute'
from public.tasks k,
     generate_series(timestamptz '2026-01-01', timestamptz '2026-01-01' + interval '799 hours', interval '1 hour') t
where k.project_id = 'c2c2c2c2-0000-4000-8000-000000000002';

-- Each member deletes the other's task of the round; answers how many were refused.
create function pg_temp.delete_mirrored_tasks(round integer) returns integer language plpgsql as $$
declare
    elsewhere constant text := format('host=127.0.0.1 port=%s dbname=%s user=postgres',
                                      current_setting('port'), current_database());
    deletion constant text := 'do $do$ begin perform set_config(''request.jwt.claims'', %L, true); '
                              'set local role authenticated; delete from public.tasks where title = %L; end $do$';
    refused integer := 0;
    session text;
begin
    perform dblink_connect('first_member', elsewhere);
    perform dblink_connect('second_member', elsewhere);
    -- Found sooner, a deadlock ends the round sooner.
    perform dblink_exec('first_member', 'set deadlock_timeout = ''50ms''');
    perform dblink_exec('second_member', 'set deadlock_timeout = ''50ms''');
    -- Warmed up, the two sessions start their deletes together.
    perform dblink_exec(warm.name, format(deletion, jsonb_build_object('sub', warm.member, 'role', 'authenticated'), ''))
    from (values ('first_member', 'c2c2c2c2-0000-4000-8000-00000000000a'),
                 ('second_member', 'c2c2c2c2-0000-4000-8000-00000000000b')) warm(name, member);
    perform dblink_send_query('first_member', format(deletion,
        jsonb_build_object('sub', 'c2c2c2c2-0000-4000-8000-00000000000a', 'role', 'authenticated'),
        'Second''s ' || round));
    perform dblink_send_query('second_member', format(deletion,
        jsonb_build_object('sub', 'c2c2c2c2-0000-4000-8000-00000000000b', 'role', 'authenticated'),
        'First''s ' || round));
    foreach session in array array['first_member', 'second_member'] loop
        perform * from dblink_get_result(session, false) as r(status text);
        if dblink_error_message(session) <> 'OK' then
            refused := refused + 1;
            raise notice 'a member''s delete was refused: %', dblink_error_message(session);
        end if;
        perform * from dblink_get_result(session, false) as r(status text);
        perform dblink_disconnect(session);
    end loop;
    return refused;
end;
$$;

select pg_temp.expect(sum(pg_temp.delete_mirrored_tasks(round)) = 0,
                      'two members deleting each other''s tasks at once deadlocked')
from generate_series(1, 10) round;
select pg_temp.expect(not exists (select 1 from public.tasks
                                  where project_id = 'c2c2c2c2-0000-4000-8000-000000000002'),
                      'both members'' deletes took their tasks');
select pg_temp.expect(pg_temp.counted_exactly('c2c2c2c2-0000-4000-8000-00000000000a')
                      and pg_temp.counted_exactly('c2c2c2c2-0000-4000-8000-00000000000b')
                      and not exists (select 1 from private.account_row_bytes_owed),
                      'the counts of two members deleting at once stay exact');
delete from auth.users where email in ('first-member@example.com', 'second-member@example.com');

-- Every reference is the leading part of an index, so that deleting the row
-- it refers to finds the referring rows without reading the whole table.
select pg_temp.expect(count(*) = 0, 'references without an index: '
                                    || string_agg(c.conrelid::regclass::text || ' ' || c.conname, ', '))
from pg_constraint c
where c.contype = 'f' and c.connamespace in ('public'::regnamespace, 'private'::regnamespace)
  and not exists (select 1 from pg_index i
                  where i.indrelid = c.conrelid and i.indisvalid and i.indpred is null
                    and (i.indkey::int2[])[0:cardinality(c.conkey) - 1] @> c.conkey
                    and (i.indkey::int2[])[0:cardinality(c.conkey) - 1] <@ c.conkey);

-- Rows counted row by row before the counts were summed per statement keep
-- their counts, and the editor's account deleted hands its 1,000 tasks and
-- 10,000 hours to the owner with every byte counted once.
select pg_temp.expect(pg_temp.counted_exactly('b0b0b0b0-0000-4000-8000-000000000001')
                      and pg_temp.counted_exactly('b0b0b0b0-0000-4000-8000-000000000002'),
                      'the counts of rows written before stay exact');
delete from auth.users where id = 'b0b0b0b0-0000-4000-8000-000000000002';
select pg_temp.expect((select count(*) = 1000 from public.tasks
                       where project_id = 'b0b0b0b0-0000-4000-8000-00000000000b'
                         and user_id = 'b0b0b0b0-0000-4000-8000-000000000001')
                      and (select count(*) = 10100 from public.time_entries
                           where project_id = 'b0b0b0b0-0000-4000-8000-00000000000b'
                             and user_id = 'b0b0b0b0-0000-4000-8000-000000000001'),
                      'an editor''s tasks and hours written before stay with the project''s owner');
select pg_temp.expect(pg_temp.counted_exactly('b0b0b0b0-0000-4000-8000-000000000001')
                      and not exists (select 1 from private.account_row_bytes
                                      where user_id = 'b0b0b0b0-0000-4000-8000-000000000002')
                      and not exists (select 1 from private.account_row_bytes_owed),
                      'the rows handed over are counted once, for the owner');
delete from auth.users where id = 'b0b0b0b0-0000-4000-8000-000000000001';
select pg_temp.expect(not exists (select 1 from private.account_row_bytes
                                  where user_id = 'b0b0b0b0-0000-4000-8000-000000000001'),
                      'nothing stays counted for an account that is gone');

\ir team-rows-checks.sql
