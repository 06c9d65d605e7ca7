-- The first page of each read a reload makes, one line each ("name: statement"),
-- as the row interface sends it: the rows of the query in JSON, the values of
-- its filters as parameters (:since, the start of the 30 days of entries, and
-- :user, the account's id).
profiles: select coalesce(json_agg(t), '[]') from (select * from public.profiles order by id asc limit 1000 offset 0) t
projects: select coalesce(json_agg(t), '[]') from (select * from public.projects order by updated_at desc, id desc limit 1000 offset 0) t
tasks: select coalesce(json_agg(t), '[]') from (select * from public.tasks order by created_at desc, id desc limit 1000 offset 0) t
entries of 30 days: select coalesce(json_agg(t), '[]') from (select * from public.time_entries where ended_at >= :since order by ended_at desc, id desc limit 1000) t
unbilled entries: select coalesce(json_agg(t), '[]') from (select id, ended_at from public.unbilled_time_entries where ended_at >= :since order by ended_at desc, id desc limit 1000) t
trips: select coalesce(json_agg(t), '[]') from (select * from public.trips where user_id = :user order by started_at desc, id desc limit 1000 offset 0) t
teams: select coalesce(json_agg(t), '[]') from (select * from public.teams order by created_at desc, id desc limit 1000 offset 0) t
team members: select coalesce(json_agg(t), '[]') from (select * from public.team_members limit 1000 offset 0) t
invoices: select coalesce(json_agg(t), '[]') from (select * from public.invoices order by issued_at desc, created_at desc, id desc limit 1000 offset 0) t
templates: select coalesce(json_agg(t), '[]') from (select * from public.invoice_templates order by is_default desc, created_at desc, id desc limit 1000 offset 0) t
clients: select coalesce(json_agg(t), '[]') from (select * from public.clients order by name asc, id asc limit 1000 offset 0) t
billed entries: select coalesce(json_agg(t), '[]') from (select ie.id, ie.time_entry_id, (select row_to_json(i) from (select status from public.invoices where id = ie.invoice_id) i) as invoice, (select row_to_json(e) from (select task_id, (select row_to_json(k) from (select project_id, billing from public.tasks where id = te.task_id) k) as task from public.time_entries te where te.id = ie.time_entry_id) e) as entry from public.invoice_entries ie order by ie.id asc limit 1000 offset 0) t
billed lines: select coalesce(json_agg(t), '[]') from (select l.id, l.task_id, l.pool_project_id, (select row_to_json(k) from (select project_id, billing from public.tasks where id = l.task_id) k) as task, (select row_to_json(i) from (select status from public.invoices where id = l.invoice_id) i) as invoice from public.invoice_lines l where l.task_id is not null or l.pool_project_id is not null order by l.id asc limit 1000 offset 0) t
billed trips: select coalesce(json_agg(t), '[]') from (select trip_id from public.invoice_trips order by id asc limit 1000 offset 0) t
