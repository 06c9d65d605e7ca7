-- A timer of the release before runners were recorded, running on a team
-- task its owner made, beside a task that does not run.
insert into auth.users (id, email) values
    ('d1d1d1d1-0000-4000-8000-000000000001', 'earlier-runner@example.com');
insert into public.projects (id, user_id, name)
values ('d1d1d1d1-0000-4000-8000-00000000000b', 'd1d1d1d1-0000-4000-8000-000000000001', 'Earlier project');
insert into public.tasks (id, user_id, project_id, title, status, started_at)
values ('d1d1d1d1-0000-4000-8000-0000000000a1', 'd1d1d1d1-0000-4000-8000-000000000001',
        'd1d1d1d1-0000-4000-8000-00000000000b', 'Running before', 'in_progress', '2026-12-20T09:00:00Z'),
       ('d1d1d1d1-0000-4000-8000-0000000000a2', 'd1d1d1d1-0000-4000-8000-000000000001',
        'd1d1d1d1-0000-4000-8000-00000000000b', 'Idle before', 'not_started', null);
