-- The read, change and delete rules of the tables let each user reach
-- exactly the rows that the row-by-row checks of the rules allow, and a
-- signed-in user's reads reach their rows through indexes rather than by
-- testing every account's rows. Raises an exception naming what went wrong.

create function pg_temp.expect(ok boolean, what text) returns void language plpgsql as $$
begin
    if not coalesce(ok, false) then
        raise exception 'check failed: %', what;
    end if;
end;
$$;

-- A team of each kind of member, and rows of theirs in and out of it:
-- o owns the team, e edits, v views, p is invited as an editor and has not
-- accepted, c is an owner by membership, x is in no team.
set session_replication_role = replica;
insert into auth.users (id, email)
select md5('rules ' || who)::uuid, 'rules-' || who || '@example.com' from unnest('{o,e,v,p,c,x}'::text[]) as who;
insert into public.teams (id, owner_id, name) values (md5('rules team')::uuid, md5('rules o')::uuid, 'Rules fixture');
insert into private.team_members (team_id, user_id, email, role, invited_at, accepted_at)
select md5('rules team')::uuid, md5('rules ' || who)::uuid, 'rules-' || who || '@example.com', role, now(),
       case when who <> 'p' then now() end
from (values ('o', 'owner'), ('e', 'editor'), ('v', 'viewer'), ('p', 'editor'), ('c', 'owner')) as m(who, role);

-- Projects: the team's (of o, and of v) and one of each user alone.
insert into public.projects (id, user_id, team_id, name)
select md5('rules project ' || who || ' ' || shared)::uuid, md5('rules ' || who)::uuid,
       case when shared then md5('rules team')::uuid end, 'Rules fixture'
from unnest('{o,e,v,x}'::text[]) as who, unnest('{true,false}'::boolean[]) as shared
where shared = false or who in ('o', 'v');
-- Each user's task and entry in every project, and their trips on it and on none.
insert into public.tasks (id, user_id, project_id, title)
select md5('rules task ' || who || ' ' || p.id)::uuid, md5('rules ' || who)::uuid, p.id, 'Rules task'
from unnest('{o,e,v,p,c,x}'::text[]) as who, public.projects p where p.name = 'Rules fixture';
insert into public.time_entries (id, user_id, task_id, project_id, started_at, ended_at, logged_by_user_id)
select md5('rules entry ' || k.id)::uuid, k.user_id, k.id, k.project_id, now() - interval '2 hours', now() - interval '1 hour',
       k.user_id
from public.tasks k where k.title = 'Rules task';
insert into public.trips (id, user_id, project_id, task_id, started_at)
select md5('rules trip ' || k.id)::uuid, k.user_id, k.project_id, k.id, now() from public.tasks k where k.title = 'Rules task';
insert into public.trips (id, user_id, started_at)
select md5('rules trip ' || who)::uuid, md5('rules ' || who)::uuid, now() from unnest('{o,e,v,p,c,x}'::text[]) as who;
-- Clients, templates and invoices of each user, shared with the team and not;
-- each invoice bills its user's first entry and trip and has a line.
insert into public.clients (id, user_id, team_id, name)
select md5('rules client ' || who || shared)::uuid, md5('rules ' || who)::uuid,
       case when shared then md5('rules team')::uuid end, 'Rules fixture'
from unnest('{o,e,v,x}'::text[]) as who, unnest('{true,false}'::boolean[]) as shared;
insert into public.invoice_templates (id, user_id, team_id, name)
select md5('rules template ' || who || shared)::uuid, md5('rules ' || who)::uuid,
       case when shared then md5('rules team')::uuid end, 'Rules fixture'
from unnest('{o,e,v,x}'::text[]) as who, unnest('{true,false}'::boolean[]) as shared;
insert into public.invoices (id, user_id, team_id, number)
select md5('rules invoice ' || who || shared)::uuid, md5('rules ' || who)::uuid,
       case when shared then md5('rules team')::uuid end, 'Rules-' || who || shared
from unnest('{o,e,v,x}'::text[]) as who, unnest('{true,false}'::boolean[]) as shared;
insert into public.invoice_lines (invoice_id, task_id, title)
select i.id, (select k.id from public.tasks k where k.user_id = i.user_id and k.title = 'Rules task' order by k.id limit 1), 'Line'
from public.invoices i where i.number like 'Rules-%';
insert into public.invoice_entries (invoice_id, time_entry_id)
select i.id, (select e.id from public.time_entries e where e.user_id = i.user_id order by e.id
              offset case when i.team_id is null then 0 else 1 end limit 1)
from public.invoices i where i.number like 'Rules-%';
insert into public.invoice_trips (invoice_id, trip_id)
select i.id, (select r.id from public.trips r where r.user_id = i.user_id order by r.id
              offset case when i.team_id is null then 0 else 1 end limit 1)
from public.invoices i where i.number like 'Rules-%';
set session_replication_role = origin;

-- Every rule below, as each user (and a token without a user), picks the
-- rows that the row-by-row checks it was first written with pick.
create temporary table rule_checks (table_name text, policy text, keys text, checked text);
insert into rule_checks values
    ('public.teams', 'teams_read', 'id', 'owner_id = auth.uid() or private.invited_to(id)'),
    ('public.teams', 'teams_update', 'id', 'private.in_team(id, ''{owner}'')'),
    ('public.teams', 'teams_delete', 'id', 'private.in_team(id, ''{owner}'')'),
    ('private.team_members', 'team_members_read', 'team_id, user_id', 'user_id = auth.uid() or private.in_team(team_id)'),
    ('private.team_members', 'team_members_update', 'team_id, user_id',
     'user_id = auth.uid() or private.in_team(team_id, ''{owner}'')
      or (private.in_team(team_id, ''{editor}'') and role in (''editor'', ''viewer''))'),
    ('private.team_members', 'team_members_delete', 'team_id, user_id',
     'user_id = auth.uid() or private.in_team(team_id, ''{owner}'')'),
    ('public.tasks', 'tasks_read', 'id', 'user_id = auth.uid() or private.project_access(project_id)'),
    ('public.tasks', 'tasks_update', 'id', 'private.project_access(project_id, ''{owner,editor}'')'),
    ('public.tasks', 'tasks_delete', 'id', 'private.project_access(project_id, ''{owner,editor}'')'),
    ('public.time_entries', 'time_entries_read', 'id', 'user_id = auth.uid() or private.project_access(project_id)'),
    ('public.time_entries', 'time_entries_update', 'id',
     'user_id = auth.uid() and private.project_access(project_id, ''{owner,editor}'')'),
    ('public.time_entries', 'time_entries_delete', 'id',
     'user_id = auth.uid() and private.project_access(project_id, ''{owner,editor}'')'),
    ('public.trips', 'trips_read', 'id',
     'user_id = auth.uid() or (project_id is not null and private.project_access(project_id))'),
    ('public.invoice_lines', 'invoice_lines_read', 'id', 'private.invoice_access(invoice_id)'),
    ('public.invoice_lines', 'invoice_lines_update', 'id', 'private.invoice_access(invoice_id, ''{owner,editor}'')'),
    ('public.invoice_lines', 'invoice_lines_delete', 'id', 'private.invoice_access(invoice_id, ''{owner,editor}'')'),
    ('public.invoice_entries', 'invoice_entries_read', 'id', 'private.invoice_access(invoice_id)'),
    ('public.invoice_entries', 'invoice_entries_update', 'id', 'private.invoice_access(invoice_id, ''{owner,editor}'')'),
    ('public.invoice_entries', 'invoice_entries_delete', 'id', 'private.invoice_access(invoice_id, ''{owner,editor}'')'),
    ('public.invoice_trips', 'invoice_trips_read', 'id', 'private.invoice_access(invoice_id)'),
    ('public.invoice_trips', 'invoice_trips_update', 'id', 'private.invoice_access(invoice_id, ''{owner,editor}'')'),
    ('public.invoice_trips', 'invoice_trips_delete', 'id', 'private.invoice_access(invoice_id, ''{owner,editor}'')');
insert into rule_checks
select 'public.' || t, t || '_' || c, 'id', format('private.owned_or_team(user_id, team_id%s)', r)
from unnest('{projects,clients,invoice_templates,invoices}'::text[]) as t,
     (values ('read', ''), ('update', ', ''{owner,editor}'''), ('delete', ', ''{owner}''')) as v(c, r);

do $$
declare
    rule record;
    caller uuid;
    differing bigint;
begin
    for caller in select id from auth.users union all select null loop
        perform set_config('request.jwt.claims', jsonb_build_object('sub', caller, 'role', 'authenticated')::text, false);
        for rule in select c.*, p.qual from rule_checks c
                    join pg_policies p on format('%I.%I', p.schemaname, p.tablename) = c.table_name
                                      and p.policyname = c.policy loop
            execute format('select count(*) from ((select %1$s from %2$s where %3$s except all select %1$s from %2$s where %4$s)'
                           ' union all (select %1$s from %2$s where %4$s except all select %1$s from %2$s where %3$s)) d',
                           rule.keys, rule.table_name, rule.qual, rule.checked)
                into differing;
            perform pg_temp.expect(differing = 0,
                                   format('%s picks %s rows other than its checks for %s', rule.policy, differing, caller));
        end loop;
    end loop;
    perform pg_temp.expect((select count(*) from rule_checks c join pg_policies p
                            on format('%I.%I', p.schemaname, p.tablename) = c.table_name and p.policyname = c.policy)
                           = (select count(*) from rule_checks), 'every rule checked exists');
end;
$$;
reset request.jwt.claims;

-- 300 other accounts, each with two projects, 100 tasks, 100 recent entries
-- and 10 trips; every tenth owns a team with the next four as members.
set session_replication_role = replica;
insert into auth.users (id, email)
select md5('crowd ' || a)::uuid, 'crowd-' || a || '@example.com' from generate_series(1, 300) as a;
insert into public.teams (id, owner_id, name)
select md5('crowd team ' || a)::uuid, md5('crowd ' || a)::uuid, 'Team' from generate_series(1, 300, 10) as a;
insert into private.team_members (team_id, user_id, email, role, invited_at, accepted_at)
select md5('crowd team ' || a)::uuid, md5('crowd ' || (a + n))::uuid, 'crowd-' || (a + n) || '@example.com',
       case when n = 0 then 'owner' when n % 2 = 1 then 'editor' else 'viewer' end, now(), now()
from generate_series(1, 300, 10) as a, generate_series(0, 4) as n;
insert into public.projects (id, user_id, team_id, name)
select md5('crowd project ' || a || ' ' || k)::uuid, md5('crowd ' || a)::uuid,
       case when k = 1 and a % 10 = 1 then md5('crowd team ' || a)::uuid end, 'Crowd'
from generate_series(1, 300) as a, generate_series(1, 2) as k;
insert into public.tasks (id, user_id, project_id, title, created_at)
select md5('crowd task ' || a || ' ' || j)::uuid, md5('crowd ' || a)::uuid,
       md5('crowd project ' || a || ' ' || (1 + j % 2))::uuid, 'Crowd', now() - j * interval '1 hour'
from generate_series(1, 300) as a, generate_series(1, 100) as j;
insert into public.time_entries (user_id, task_id, project_id, started_at, ended_at, logged_by_user_id)
select md5('crowd ' || a)::uuid, md5('crowd task ' || a || ' ' || i)::uuid,
       md5('crowd project ' || a || ' ' || (1 + i % 2))::uuid,
       now() - i * interval '5 hours', now() - i * interval '5 hours' + interval '1 hour', md5('crowd ' || a)::uuid
from generate_series(1, 300) as a, generate_series(1, 100) as i;
insert into public.trips (user_id, project_id, started_at)
select md5('crowd ' || a)::uuid, md5('crowd project ' || a || ' 1')::uuid, now() - i * interval '1 day'
from generate_series(1, 300) as a, generate_series(1, 10) as i;
set session_replication_role = origin;
analyze;

-- The plan of a read as a signed-in user: every scan of `relation` starts
-- from an index condition (no sequential scan, no walk over a whole index).
create function pg_temp.expect_indexed(query text, relation text, what text) returns void language plpgsql as $$
declare
    plan jsonb;
    scans jsonb;
begin
    execute 'explain (format json) ' || query into plan;
    scans := jsonb_path_query_array(plan, '$.**?(@."Relation Name" == $r)', jsonb_build_object('r', relation));
    if jsonb_array_length(scans) = 0
       or exists (select 1 from jsonb_array_elements(scans) as s
                  where s ->> 'Node Type' <> 'Bitmap Heap Scan' and not s ? 'Index Cond') then
        raise exception 'check failed: % (plan: %)', what, plan;
    end if;
end;
$$;

-- A member of a team (crowd 2 edits the team of crowd 1), as the row interface asks.
begin;
select set_config('request.jwt.claims', jsonb_build_object('sub', md5('crowd 2')::uuid, 'role', 'authenticated')::text, true);
set local role authenticated;
select pg_temp.expect_indexed('select * from public.tasks order by created_at desc, id desc limit 1000 offset 0',
                              'tasks', 'the tasks are read through an index');
select pg_temp.expect_indexed(format('select * from public.time_entries where ended_at >= %L '
                                     'order by ended_at desc, id desc limit 1000', now() - interval '30 days'),
                              'time_entries', 'the entries of 30 days are read through an index');
select pg_temp.expect_indexed(format('select id, ended_at from public.unbilled_time_entries where ended_at >= %L '
                                     'order by ended_at desc, id desc limit 1000', now() - interval '30 days'),
                              'time_entries', 'the unbilled entries are read through an index');
select pg_temp.expect_indexed('select * from public.trips order by started_at desc, id desc limit 1000 offset 0',
                              'trips', 'the trips are read through an index');
select pg_temp.expect_indexed('select * from public.projects order by updated_at desc, id desc limit 1000 offset 0',
                              'projects', 'the projects are read through an index');
commit;
