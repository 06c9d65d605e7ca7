-- Who owns a row, who may bill time, and what a membership shows.

-- A row keeps its owner: no update changes the column that names it (the
-- trigger's argument), and a write that names it names the caller. The
-- service role, which has no user, may.
create or replace function private.keep_owner()
returns trigger language plpgsql as $$
begin
    if auth.uid() is not null
       and ((to_jsonb(new) ->> tg_argv[0]) is distinct from (to_jsonb(old) ->> tg_argv[0])
            or (to_jsonb(new) ->> tg_argv[0])::uuid is distinct from auth.uid()) then
        raise exception 'new row violates row-level security policy for table "%"', tg_table_name
            using errcode = '42501';
    end if;
    return new;
end;
$$;

-- The caller may bill the entry: it owns the entry's project, or owns or edits
-- the project's team.
create function private.entry_billable(entry uuid)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.time_entries e
                   where e.id = entry and private.project_access(e.project_id, '{owner,editor}'))
$$;

-- A trip on a project is billed by whoever may bill the project; one without, by its own user.
create function private.trip_billable(trip uuid)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.trips r
                   where r.id = trip
                     and case when r.project_id is null then r.user_id = auth.uid()
                              else private.project_access(r.project_id, '{owner,editor}') end)
$$;

revoke all on function private.entry_billable(uuid), private.trip_billable(uuid) from public;
grant execute on function private.entry_billable(uuid), private.trip_billable(uuid) to authenticated;

drop policy invoice_entries_insert on public.invoice_entries;
drop policy invoice_entries_update on public.invoice_entries;
create policy invoice_entries_insert on public.invoice_entries for insert to authenticated
    with check (private.invoice_access(invoice_id, '{owner,editor}') and private.entry_billable(time_entry_id));
create policy invoice_entries_update on public.invoice_entries for update to authenticated
    using (private.invoice_access(invoice_id, '{owner,editor}'))
    with check (private.invoice_access(invoice_id, '{owner,editor}') and private.entry_billable(time_entry_id));

drop policy invoice_trips_insert on public.invoice_trips;
drop policy invoice_trips_update on public.invoice_trips;
create policy invoice_trips_insert on public.invoice_trips for insert to authenticated
    with check (private.invoice_access(invoice_id, '{owner,editor}') and private.trip_billable(trip_id));
create policy invoice_trips_update on public.invoice_trips for update to authenticated
    using (private.invoice_access(invoice_id, '{owner,editor}'))
    with check (private.invoice_access(invoice_id, '{owner,editor}') and private.trip_billable(trip_id));

-- A membership shows the e-mail address of its account, whatever the writer sent.
create function private.membership_email()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    new.email := coalesce((select u.email from auth.users u where u.id = new.user_id), '');
    return new;
end;
$$;

revoke all on function private.membership_email() from public;

create trigger team_members_account_email before insert or update of email, user_id on public.team_members
    for each row execute function private.membership_email();
