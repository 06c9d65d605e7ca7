-- A deleted account took with it every task it had made and every hour it had
-- logged, also in the projects of other accounts, and with such a task the
-- hours its project's owner had logged on it and billed. What a project holds
-- stays with the project when a member's account goes: before the account's
-- rows are deleted, its tasks and time entries in another account's project
-- pass to that project's owner (who logged an entry stays written in it), and
-- a trip of it billed on another account's invoice passes to that invoice's
-- owner. Everything else of the account goes with it, as before (all of it
-- when that owner's account goes in the same statement).
create function private.hand_over_project_work()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    update public.tasks k set user_id = p.user_id
    from public.projects p
    where k.user_id = old.id and p.id = k.project_id and p.user_id <> old.id
      and exists (select 1 from auth.users u where u.id = p.user_id);
    -- An entry the owner holds of the same task and start already counts that time.
    update public.time_entries e set user_id = p.user_id
    from public.projects p
    where e.user_id = old.id and p.id = e.project_id and p.user_id <> old.id
      and exists (select 1 from auth.users u where u.id = p.user_id)
      and not exists (select 1 from public.time_entries held
                      where held.user_id = p.user_id and held.task_id = e.task_id and held.started_at = e.started_at);
    update public.trips r set user_id = i.user_id
    from public.invoice_trips l join public.invoices i on i.id = l.invoice_id
    where r.user_id = old.id and l.trip_id = r.id and i.user_id <> old.id
      and exists (select 1 from auth.users u where u.id = i.user_id);
    return old;
end;
$$;

revoke all on function private.hand_over_project_work() from public;

create trigger vornelo_project_work_handed_over before delete on auth.users
    for each row execute function private.hand_over_project_work();
