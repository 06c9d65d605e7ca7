-- A team project at a real size, its rows counted row by row as the database
-- did before: the owner's team and project, 1,000 tasks an editor made in it
-- with 10 hours logged on each, and the owner's hour on every tenth.
insert into auth.users (id, email) values
    ('b0b0b0b0-0000-4000-8000-000000000001', 'counted-owner@example.com'),
    ('b0b0b0b0-0000-4000-8000-000000000002', 'counted-editor@example.com');
insert into public.teams (id, owner_id, name)
values ('b0b0b0b0-0000-4000-8000-00000000000a', 'b0b0b0b0-0000-4000-8000-000000000001', 'Counted');
insert into private.team_members (team_id, user_id, role, accepted_at)
values ('b0b0b0b0-0000-4000-8000-00000000000a', 'b0b0b0b0-0000-4000-8000-000000000002', 'editor', now());
insert into public.projects (id, user_id, team_id, name)
values ('b0b0b0b0-0000-4000-8000-00000000000b', 'b0b0b0b0-0000-4000-8000-000000000001',
        'b0b0b0b0-0000-4000-8000-00000000000a', 'Counted project');
insert into public.tasks (user_id, project_id, title)
select 'b0b0b0b0-0000-4000-8000-000000000002', 'b0b0b0b0-0000-4000-8000-00000000000b', 'Counted task ' || n
from generate_series(1, 1000) n;
insert into public.time_entries (user_id, task_id, project_id, started_at, ended_at, duration_seconds)
select 'b0b0b0b0-0000-4000-8000-000000000002', k.id, k.project_id,
       '2026-11-01T08:00:00Z'::timestamptz + make_interval(hours => h),
       '2026-11-01T09:00:00Z'::timestamptz + make_interval(hours => h), 3600
from public.tasks k, generate_series(1, 10) h
where k.project_id = 'b0b0b0b0-0000-4000-8000-00000000000b';
insert into public.time_entries (user_id, task_id, project_id, started_at, ended_at, duration_seconds)
select 'b0b0b0b0-0000-4000-8000-000000000001', k.id, k.project_id, '2026-12-01T08:00:00Z', '2026-12-01T09:00:00Z', 3600
from public.tasks k
where k.project_id = 'b0b0b0b0-0000-4000-8000-00000000000b' and right(k.title, 1) = '0';
