-- A timer that runs while its runner's account is deleted stopped being
-- anyone's: its runner was cleared with the account and the task stayed
-- running, for any member to stop and book as their own. Before the account's
-- rows are handed over, its timers on tasks that stay (in a project another
-- account answers for) stop as its own stop would: the time is written as
-- its entry, which the hand-over then passes on with its author kept, and
-- added to the task. Named to run before the hand-over's trigger.
create function private.stop_leaver_timers()
returns trigger language plpgsql security definer set search_path = '' as $$
declare
    leaving constant uuid := old.id;
    claims text := current_setting('request.jwt.claims', true);
begin
    -- The entry is the leaver's, whoever deletes the account.
    perform set_config('request.jwt.claims', '', true);
    with runs as (
        select k.id, k.project_id, k.started_at,
               greatest(0, floor(extract(epoch from (now() - k.started_at))))::bigint as seconds
        from public.tasks k join private.project_heirs(leaving) h on h.project_id = k.project_id
        where k.started_by = leaving and k.status = 'in_progress' and k.started_at is not null
        for update of k
    ), entries as (
        insert into public.time_entries (user_id, task_id, project_id, started_at, ended_at, duration_seconds,
                                         logged_by_user_id, logged_by_email)
        select leaving, r.id, r.project_id, r.started_at, now(), r.seconds, leaving, old.email
        from runs r where r.seconds > 0
        on conflict do nothing
    )
    update public.tasks k set status = 'not_started', started_at = null, started_by = null,
                              time_spent_seconds = k.time_spent_seconds + r.seconds
    from runs r where k.id = r.id;
    perform set_config('request.jwt.claims', coalesce(claims, ''), true);
    return old;
end;
$$;

revoke all on function private.stop_leaver_timers() from public;

create trigger vornelo_leaver_timers_stopped before delete on auth.users
    for each row execute function private.stop_leaver_timers();
