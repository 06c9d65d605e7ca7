-- The other accounts, numbered 1 to :accounts: each with two projects, 100
-- tasks, 200 entries of the last 25 days, 20 trips, two clients, a template
-- and two invoices, the first billing ten entries. Every tenth account owns a
-- team with the next four as accepted members, and shares its first project
-- with it. Written as the data owner, without the rows' triggers.

set session_replication_role = replica;

insert into auth.users (id, email)
select md5('u' || a)::uuid, 'crowd' || a || '@example.com' from generate_series(1, :accounts) as a;
insert into public.profiles (id, email, display_name)
select md5('u' || a)::uuid, 'crowd' || a || '@example.com', 'Crowd ' || a from generate_series(1, :accounts) as a;

insert into public.teams (id, owner_id, name)
select md5('t' || a)::uuid, md5('u' || a)::uuid, 'Team ' || a
from generate_series(1, :accounts) as a where a % 10 = 1;
insert into private.team_members (team_id, user_id, email, role, invited_at, accepted_at)
select md5('t' || a)::uuid, md5('u' || (a + n))::uuid, 'crowd' || (a + n) || '@example.com',
       case when n = 0 then 'owner' when n % 2 = 1 then 'editor' else 'viewer' end, now(), now()
from generate_series(1, :accounts) as a, generate_series(0, 4) as n
where a % 10 = 1 and a + n <= :accounts;

insert into public.projects (id, user_id, team_id, name)
select md5('p' || a || '-' || k)::uuid, md5('u' || a)::uuid,
       case when k = 1 and a % 10 = 1 then md5('t' || a)::uuid end, 'Project ' || k
from generate_series(1, :accounts) as a, generate_series(1, 2) as k;

insert into public.tasks (id, user_id, project_id, title, created_at)
select md5('k' || a || '-' || j)::uuid, md5('u' || a)::uuid, md5('p' || a || '-' || (1 + j % 2))::uuid,
       'Task ' || j, now() - j * interval '3 hours'
from generate_series(1, :accounts) as a, generate_series(1, 100) as j;

insert into public.time_entries (id, user_id, task_id, project_id, started_at, ended_at, duration_seconds,
                                 logged_by_user_id)
select md5('e' || a || '-' || i)::uuid, md5('u' || a)::uuid, md5('k' || a || '-' || (1 + i % 100))::uuid,
       md5('p' || a || '-' || (1 + (1 + i % 100) % 2))::uuid,
       now() - i * interval '3 hours' - a * interval '1 second',
       now() - i * interval '3 hours' - a * interval '1 second' + interval '1 hour', 3600, md5('u' || a)::uuid
from generate_series(1, :accounts) as a, generate_series(1, 200) as i;

insert into public.trips (user_id, project_id, started_at, ended_at, distance_m)
select md5('u' || a)::uuid, md5('p' || a || '-1')::uuid, now() - i * interval '1 day',
       now() - i * interval '1 day' + interval '1 hour', 8000
from generate_series(1, :accounts) as a, generate_series(1, 20) as i;

insert into public.clients (id, user_id, name)
select md5('c' || a || '-' || k)::uuid, md5('u' || a)::uuid, 'Client ' || k
from generate_series(1, :accounts) as a, generate_series(1, 2) as k;
insert into public.invoice_templates (user_id, name)
select md5('u' || a)::uuid, 'Plain' from generate_series(1, :accounts) as a;
insert into public.invoices (id, user_id, project_id, client_id, number, status)
select md5('i' || a || '-' || k)::uuid, md5('u' || a)::uuid, md5('p' || a || '-1')::uuid,
       md5('c' || a || '-1')::uuid, 'C-' || k, 'sent'
from generate_series(1, :accounts) as a, generate_series(1, 2) as k;
insert into public.invoice_lines (invoice_id, task_id, title, quantity, unit_price, amount)
select md5('i' || a || '-' || k)::uuid, md5('k' || a || '-' || k)::uuid, 'Task ' || k, 1, 80, 80
from generate_series(1, :accounts) as a, generate_series(1, 2) as k;
insert into public.invoice_entries (invoice_id, time_entry_id)
select md5('i' || a || '-1')::uuid, md5('e' || a || '-' || i)::uuid
from generate_series(1, :accounts) as a, generate_series(1, 10) as i;

set session_replication_role = origin;
analyze;
