-- A trip on an invoice keeps what it was billed for, and stays.

create function private.trip_invoiced(trip uuid)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.invoice_trips l where l.trip_id = trip)
$$;

revoke all on function private.trip_invoiced(uuid) from public;
grant execute on function private.trip_invoiced(uuid) to authenticated;

drop policy trips_delete on public.trips;
create policy trips_delete on public.trips for delete to authenticated
    using (user_id = auth.uid() and not private.trip_invoiced(id));

-- Its project or task may only go (when they are deleted); labels, purpose,
-- mode and client stay free.
create function private.keep_invoiced_trip()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    if private.trip_invoiced(old.id)
       and (new.distance_m is distinct from old.distance_m
            or new.kind is distinct from old.kind
            or new.billable is distinct from old.billable
            or (new.project_id is distinct from old.project_id and new.project_id is not null)
            or (new.task_id is distinct from old.task_id and new.task_id is not null)) then
        raise exception 'trip_invoiced: a trip on an invoice keeps its distance, kind, charging and work'
            using errcode = 'P0001';
    end if;
    return new;
end;
$$;

create trigger trips_invoiced_keep_billing before update on public.trips
    for each row execute function private.keep_invoiced_trip();
