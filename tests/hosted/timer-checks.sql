-- Whose a timer is: recorded with its start, kept from every other member,
-- and stopped as its runner's when the runner leaves the team, is made a
-- viewer or deletes their account. Runs after team-checks.sql, with its helpers.

-- A timer that ran before the runner was recorded is its task's user's.
select pg_temp.expect((select started_by = user_id from public.tasks
                       where id = 'd1d1d1d1-0000-4000-8000-0000000000a1')
                      and (select started_by is null from public.tasks
                           where id = 'd1d1d1d1-0000-4000-8000-0000000000a2'),
                      'a running task of an earlier release is run by its user');
select pg_temp.expect(pg_temp.counted_exactly('d1d1d1d1-0000-4000-8000-000000000001'),
                      'the bytes of tasks written before count the runner''s column');
delete from auth.users where id = 'd1d1d1d1-0000-4000-8000-000000000001';

insert into auth.users (id, email) values
    ('d2d2d2d2-0000-4000-8000-000000000001', 'timer-owner@example.com'),
    ('d2d2d2d2-0000-4000-8000-000000000002', 'timer-editor@example.com');

create function pg_temp.team_with_running_editor(how text) returns void language plpgsql as $$
declare
    owner uuid := 'd2d2d2d2-0000-4000-8000-000000000001';
    editor uuid := 'd2d2d2d2-0000-4000-8000-000000000002';
    team uuid;
    project uuid;
    task uuid;
    seconds bigint;
begin
    perform pg_temp.as_account(owner);
    insert into public.teams (name) values ('Timers') returning id into team;
    perform public.invite_team_member_by_email(team, 'timer-editor@example.com', 'editor');
    insert into public.projects (name, team_id) values ('Timed', team) returning id into project;
    reset role;
    perform pg_temp.as_account(editor);
    update public.team_members set accepted_at = now() where team_id = team and user_id = editor;
    insert into public.tasks (project_id, title) values (project, 'Editor''s run') returning id into task;
    update public.tasks set status = 'in_progress', started_at = now() - interval '40 minutes', started_by = owner
    where id = task;
    perform pg_temp.expect((select started_by = editor from public.tasks where id = task),
                           'the runner is the one who started, whatever the write names');
    reset role;

    perform pg_temp.as_account(owner);
    perform pg_temp.expect_refused(format($q$update public.tasks set status = 'not_started', started_at = null
                                            where id = %L$q$, task), '42501',
                                   'another member does not end the run');
    perform pg_temp.expect_refused(format($q$update public.tasks set status = 'completed' where id = %L$q$, task),
                                   '42501', 'another member does not complete a running task');
    update public.tasks set title = 'Renamed run' where id = task;
    perform pg_temp.expect((select started_by = editor and started_at is not null from public.tasks where id = task),
                           'another member''s other changes leave the run as it is');
    if how = 'removed' then
        delete from public.team_members where team_id = team and user_id = editor;
    elsif how = 'viewer' then
        update public.team_members set role = 'viewer' where team_id = team and user_id = editor;
    end if;
    reset role;
    if how = 'deleted' then
        perform set_config('request.jwt.claims', '', false);
        delete from auth.users where id = editor;
    end if;
    if how = 'left' then
        perform pg_temp.as_account(editor);
        delete from public.team_members where team_id = team and user_id = editor;
        reset role;
    end if;

    select duration_seconds into seconds from public.time_entries
    where task_id = task and user_id = case when how = 'deleted' then owner else editor end
      and logged_by_user_id = editor
      and logged_by_email = 'timer-editor@example.com';
    perform pg_temp.expect(seconds between 2390 and 2410,
                           how || ': the running time is written as the editor''s entry');
    perform pg_temp.expect((select status = 'not_started' and started_at is null and started_by is null
                                   and time_spent_seconds = seconds from public.tasks where id = task),
                           how || ': the task stops with the time added');
    perform pg_temp.expect((select count(*) = 1 from public.time_entries where task_id = task),
                           how || ': nothing is booked to the owner');
    delete from public.teams where id = team;
    delete from public.projects where id = project;
end;
$$;

select pg_temp.team_with_running_editor('removed');
select pg_temp.team_with_running_editor('left');
select pg_temp.team_with_running_editor('viewer');
-- Last: the editor's account goes, and with it the account the others use.
select pg_temp.team_with_running_editor('deleted');
select pg_temp.expect(pg_temp.counted_exactly('d2d2d2d2-0000-4000-8000-000000000001')
                      and pg_temp.counted_exactly('d2d2d2d2-0000-4000-8000-000000000002'),
                      'the stopped timers'' entries are counted for their runner');
delete from auth.users where id in ('d2d2d2d2-0000-4000-8000-000000000001', 'd2d2d2d2-0000-4000-8000-000000000002');
