-- Time entries as the database held them before entries kept their author:
-- a team's owner and a member logging on one project (3,000 hours each, the
-- author stamped from the token), 2,000 hours written without a token (no
-- author), and 2,000 hours that an earlier hand-over gave the owner when a
-- former member's account went (no author's id, the former member's
-- address).
insert into auth.users (id, email) values
    ('d5d5d5d5-0000-4000-8000-000000000001', 'authors-owner@example.com'),
    ('d5d5d5d5-0000-4000-8000-000000000002', 'authors-member@example.com');
insert into public.teams (id, owner_id, name)
values ('d5d5d5d5-0000-4000-8000-00000000000a', 'd5d5d5d5-0000-4000-8000-000000000001', 'Authors');
insert into public.projects (id, user_id, team_id, name)
values ('d5d5d5d5-0000-4000-8000-00000000000b', 'd5d5d5d5-0000-4000-8000-000000000001',
        'd5d5d5d5-0000-4000-8000-00000000000a', 'Authors project');
insert into public.tasks (id, user_id, project_id, title)
select md5('authors task ' || n)::uuid, 'd5d5d5d5-0000-4000-8000-000000000001',
       'd5d5d5d5-0000-4000-8000-00000000000b', 'Authors task ' || n
from generate_series(1, 100) n;
insert into public.time_entries (user_id, task_id, project_id, started_at, ended_at, duration_seconds,
                                 logged_by_user_id, logged_by_email)
select who.id, md5('authors task ' || (1 + h % 100))::uuid, 'd5d5d5d5-0000-4000-8000-00000000000b',
       '2026-01-01T08:00:00Z'::timestamptz + make_interval(hours => h),
       '2026-01-01T09:00:00Z'::timestamptz + make_interval(hours => h), 3600, who.id, who.email
from generate_series(1, 3000) h,
     (values ('d5d5d5d5-0000-4000-8000-000000000001'::uuid, 'authors-owner@example.com'),
             ('d5d5d5d5-0000-4000-8000-000000000002'::uuid, 'authors-member@example.com')) who(id, email);
-- Written without a token.
insert into public.time_entries (user_id, task_id, project_id, started_at, ended_at, duration_seconds)
select 'd5d5d5d5-0000-4000-8000-000000000002', md5('authors task ' || (1 + h % 100))::uuid,
       'd5d5d5d5-0000-4000-8000-00000000000b',
       '2026-06-01T08:00:00Z'::timestamptz + make_interval(hours => h),
       '2026-06-01T09:00:00Z'::timestamptz + make_interval(hours => h), 3600
from generate_series(1, 2000) h;
-- Handed over: the owner's rows now, written by a former member whose account is gone.
insert into public.time_entries (user_id, task_id, project_id, started_at, ended_at, duration_seconds,
                                 logged_by_email)
select 'd5d5d5d5-0000-4000-8000-000000000001', md5('authors task ' || (1 + h % 100))::uuid,
       'd5d5d5d5-0000-4000-8000-00000000000b',
       '2026-12-01T08:00:00Z'::timestamptz + make_interval(hours => h),
       '2026-12-01T09:00:00Z'::timestamptz + make_interval(hours => h), 3600, 'Authors-Former@example.com'
from generate_series(1, 2000) h;
