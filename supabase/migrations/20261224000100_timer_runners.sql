-- Who runs a task's timer. The task row was the timer and did not say whose
-- it was: a teammate's start, status change or delete stopped another
-- member's run and booked its time as their own. The runner is recorded with
-- the start, and nobody else ends, restarts or books that run. A task of an
-- earlier release that runs is taken as run by its user.
alter table public.tasks add column started_by uuid references auth.users (id) on delete set null;
-- Every task row has grown by the new column: its owner's bytes count it.
update private.account_row_bytes counted set bytes = counted.bytes + grown.bytes
from (select k.user_id, sum(octet_length(to_jsonb(k)::text) - octet_length((to_jsonb(k) - 'started_by')::text))
             as bytes
      from public.tasks k group by k.user_id) grown
where counted.user_id = grown.user_id;
update public.tasks set started_by = user_id where status = 'in_progress';
create index tasks_started_by_idx on public.tasks (started_by);

-- A write that sets the start records the caller as the runner; one that
-- clears it clears the runner. The row interface sets the runner no other way.
create function private.stamp_timer_runner()
returns trigger language plpgsql set search_path = '' as $$
begin
    if tg_op = 'INSERT' or new.started_at is distinct from old.started_at then
        if new.started_at is null then
            new.started_by := null;
        elsif current_user = 'authenticated' or new.started_by is null then
            new.started_by := auth.uid();
        end if;
    elsif current_user = 'authenticated' then
        new.started_by := old.started_by;
    end if;
    return new;
end;
$$;

create trigger tasks_timer_runner before insert or update on public.tasks
    for each row execute function private.stamp_timer_runner();

-- A run is its runner's: through the row interface nobody else ends or
-- restarts it, or changes the status of its task.
create function private.keep_others_runs()
returns trigger language plpgsql set search_path = '' as $$
begin
    if current_user = 'authenticated' and old.started_at is not null and old.started_by is not null
       and old.started_by is distinct from auth.uid()
       and (new.started_at is distinct from old.started_at or new.status is distinct from old.status) then
        raise exception 'the timer of this task runs for another member' using errcode = '42501';
    end if;
    return new;
end;
$$;

create trigger tasks_keep_others_runs before update of started_at, status on public.tasks
    for each row execute function private.keep_others_runs();

-- When a member leaves a team, is removed from it or is made a viewer, their
-- timers on the team's projects that they can no longer change stop: the
-- time is written as the member's entry and added to the task, as their own
-- stop would. The project's owner keeps their timers. An account being
-- deleted takes its memberships with it; nothing is written for it then.
create function private.stop_member_timers(team uuid, member uuid)
returns void language plpgsql security definer set search_path = '' as $$
declare
    claims text := current_setting('request.jwt.claims', true);
begin
    if not exists (select 1 from auth.users u where u.id = member) then
        return;
    end if;
    -- The entry is the member's, not that of the caller who removed them:
    -- written without the caller's claims, which would name the caller as its writer.
    perform set_config('request.jwt.claims', '', true);
    with runs as (
        select k.id, k.project_id, k.started_at,
               greatest(0, floor(extract(epoch from (now() - k.started_at))))::bigint as seconds
        from public.tasks k join public.projects p on p.id = k.project_id
        where p.team_id = team and p.user_id is distinct from member and k.started_by = member
          and k.status = 'in_progress' and k.started_at is not null
        for update of k
    ), entries as (
        insert into public.time_entries (user_id, task_id, project_id, started_at, ended_at, duration_seconds,
                                         logged_by_user_id, logged_by_email)
        select member, r.id, r.project_id, r.started_at, now(), r.seconds, member,
               (select u.email from auth.users u where u.id = member)
        from runs r where r.seconds > 0
        on conflict do nothing
    )
    update public.tasks k set status = 'not_started', started_at = null, started_by = null,
                              time_spent_seconds = k.time_spent_seconds + r.seconds
    from runs r where k.id = r.id;
    perform set_config('request.jwt.claims', coalesce(claims, ''), true);
end;
$$;

revoke all on function private.stop_member_timers(uuid, uuid) from public;

create function private.member_left_timers_stop()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    if tg_op = 'DELETE' then
        perform private.stop_member_timers(old.team_id, old.user_id);
    elsif new.role = 'viewer' and old.role <> 'viewer' then
        perform private.stop_member_timers(new.team_id, new.user_id);
    end if;
    return null;
end;
$$;

revoke all on function private.member_left_timers_stop() from public;

create trigger team_members_left_timers_stop after delete or update of role on private.team_members
    for each row execute function private.member_left_timers_stop();
