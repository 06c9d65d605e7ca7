-- The account whose reads are timed: two projects of its own and a third
-- shared with a team it owns, 20 tasks, 40 entries of the last 30 days and 40
-- older ones, a few trips, a client, a template and an invoice billing five
-- of the entries. Written as the data owner, without the rows' triggers.

set session_replication_role = replica;

\set small '\'5a11a11a-0000-4000-8000-000000000001\''

insert into auth.users (id, email) values (:small, 'small@example.com');
insert into public.profiles (id, email, display_name) values (:small, 'small@example.com', 'Small');
insert into public.teams (id, owner_id, name) values (md5('small team')::uuid, :small, 'Small team');
insert into private.team_members (team_id, user_id, email, role, invited_at, accepted_at)
values (md5('small team')::uuid, :small, 'small@example.com', 'owner', now(), now());

insert into public.projects (id, user_id, team_id, name)
select md5('small project ' || k)::uuid, :small, case when k = 3 then md5('small team')::uuid end, 'Project ' || k
from generate_series(1, 3) as k;

insert into public.tasks (id, user_id, project_id, title, created_at)
select md5('small task ' || j)::uuid, :small, md5('small project ' || (1 + j % 3))::uuid, 'Task ' || j,
       now() - j * interval '1 day'
from generate_series(1, 20) as j;

insert into public.time_entries (user_id, task_id, project_id, started_at, ended_at, duration_seconds,
                                 logged_by_user_id)
select :small, md5('small task ' || (1 + i % 20))::uuid, md5('small project ' || (1 + (1 + i % 20) % 3))::uuid,
       now() - i * interval '17 hours', now() - i * interval '17 hours' + interval '1 hour', 3600, :small
from generate_series(1, 80) as i;

insert into public.trips (user_id, project_id, started_at, ended_at, distance_m)
select :small, md5('small project 1')::uuid, now() - i * interval '2 days', now() - i * interval '2 days' + interval '1 hour',
       12000
from generate_series(1, 5) as i;

insert into public.clients (id, user_id, name) values (md5('small client')::uuid, :small, 'Client');
insert into public.invoice_templates (user_id, name) values (:small, 'Plain');
insert into public.invoices (id, user_id, project_id, client_id, number, status)
values (md5('small invoice')::uuid, :small, md5('small project 1')::uuid, md5('small client')::uuid, 'S-0001', 'sent');
insert into public.invoice_lines (invoice_id, task_id, title, quantity, unit_price, amount)
values (md5('small invoice')::uuid, md5('small task 3')::uuid, 'Task 3', 5, 80, 400);
insert into public.invoice_entries (invoice_id, time_entry_id)
select md5('small invoice')::uuid, e.id from public.time_entries e
where e.user_id = :small and e.task_id = md5('small task 3')::uuid;

set session_replication_role = origin;
analyze;
