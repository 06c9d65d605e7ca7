-- What every write keeps true, whoever writes. A refusal carries the Postgres
-- error code that the row interface answers.

-- Every update stamps the row's updated_at, whatever the request sent.
create function private.stamp_updated_at()
returns trigger language plpgsql as $$
begin
    new.updated_at := now();
    return new;
end;
$$;

do $$
declare
    stamped text;
begin
    foreach stamped in array array['profiles', 'projects', 'tasks', 'time_entries', 'clients', 'trips',
                                   'invoice_templates', 'invoices'] loop
        execute format('create trigger %I before update on public.%I '
                       'for each row execute function private.stamp_updated_at()',
                       stamped || '_stamp_updated_at', stamped);
    end loop;
end;
$$;

-- No write names anyone but the caller as a row's owner (the column is the
-- trigger's argument). The service role, which has no user, may.
create function private.keep_owner()
returns trigger language plpgsql as $$
begin
    if auth.uid() is not null and (to_jsonb(new) ->> tg_argv[0])::uuid is distinct from auth.uid() then
        raise exception 'new row violates row-level security policy for table "%"', tg_table_name
            using errcode = '42501';
    end if;
    return new;
end;
$$;

create trigger profiles_keep_owner before update of id on public.profiles
    for each row execute function private.keep_owner('id');
create trigger teams_keep_owner before update of owner_id on public.teams
    for each row execute function private.keep_owner('owner_id');
do $$
declare
    owned text;
begin
    foreach owned in array array['projects', 'tasks', 'time_entries', 'clients', 'trips',
                                 'invoice_templates', 'invoices'] loop
        execute format('create trigger %I before update of user_id on public.%I '
                       'for each row execute function private.keep_owner(''user_id'')',
                       owned || '_keep_owner', owned);
    end loop;
end;
$$;

-- Changing whom a row is shared with (its team_id) takes the row's owner or
-- the team's owner as well; for anyone else the row is left as it was.
create function private.keep_sharing()
returns trigger language plpgsql as $$
begin
    if auth.uid() is not null and not private.owned_or_team(old.user_id, old.team_id, '{owner}') then
        return null;
    end if;
    return new;
end;
$$;

do $$
declare
    shared text;
begin
    foreach shared in array array['projects', 'clients', 'invoice_templates', 'invoices'] loop
        execute format('create trigger %I before update of team_id on public.%I '
                       'for each row execute function private.keep_sharing()',
                       shared || '_keep_sharing', shared);
    end loop;
end;
$$;

-- A void invoice is final.
create function private.refuse_void_change()
returns trigger language plpgsql as $$
begin
    raise exception 'invoice_void_final: a void invoice cannot be changed' using errcode = 'P0001';
end;
$$;

create trigger invoices_void_is_final before update on public.invoices
    for each row when (old.status = 'void') execute function private.refuse_void_change();

-- Voiding an invoice releases its time entries and trips for another invoice.
create function private.release_void_invoice()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    delete from public.invoice_entries where invoice_id = new.id;
    delete from public.invoice_trips where invoice_id = new.id;
    return null;
end;
$$;

create trigger invoices_void_releases_links after update of status on public.invoices
    for each row when (new.status = 'void') execute function private.release_void_invoice();

-- A new team has its owner as an accepted member.
create function private.add_team_owner()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    insert into public.team_members (team_id, user_id, email, role, invited_at, accepted_at)
    values (new.id, new.owner_id, coalesce((select u.email from auth.users u where u.id = new.owner_id), ''),
            'owner', now(), now());
    return null;
end;
$$;

create trigger teams_owner_is_member after insert on public.teams
    for each row execute function private.add_team_owner();

-- A team has at most ten members, invitations not yet accepted included.
create function private.limit_team_members()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    perform 1 from public.teams where id = new.team_id for update;
    if (select count(*) from public.team_members where team_id = new.team_id) >= 10 then
        raise exception 'team member limit reached: a team has at most 10 members' using errcode = '23514';
    end if;
    return new;
end;
$$;

create trigger team_members_limit before insert on public.team_members
    for each row execute function private.limit_team_members();

-- A membership is added pending: only the invitee accepts it. The owner's own
-- membership of a new team comes from the team's trigger, accepted.
create function private.guard_new_membership()
returns trigger language plpgsql as $$
begin
    if auth.uid() is not null and pg_trigger_depth() = 1 and new.accepted_at is not null then
        raise exception 'a membership is accepted by its invitee only' using errcode = '42501';
    end if;
    return new;
end;
$$;

create trigger team_members_guard_new before insert on public.team_members
    for each row execute function private.guard_new_membership();

-- Who logged a time entry is the caller, whatever the row says.
create function private.stamp_entry_writer()
returns trigger language plpgsql as $$
begin
    if auth.uid() is not null then
        new.logged_by_user_id := auth.uid();
        new.logged_by_email := nullif(auth.jwt() ->> 'email', '');
    end if;
    return new;
end;
$$;

create trigger time_entries_writer before insert or update of logged_by_user_id, logged_by_email
    on public.time_entries for each row execute function private.stamp_entry_writer();

-- A membership stays with its team and user; its member changes nothing of it
-- but the acceptance, and only the invitee accepts.
create function private.guard_membership()
returns trigger language plpgsql as $$
begin
    if auth.uid() is null then
        return new;
    end if;
    if new.team_id <> old.team_id or new.user_id <> old.user_id then
        raise exception 'the team and the user of a membership cannot be changed' using errcode = '42501';
    end if;
    if old.user_id = auth.uid()
       and (new.role, new.email, new.invited_at) is distinct from (old.role, old.email, old.invited_at) then
        raise exception 'members change nothing of their own membership but its acceptance'
            using errcode = '42501';
    end if;
    if old.user_id <> auth.uid() and new.accepted_at is distinct from old.accepted_at then
        raise exception 'only the invited user accepts an invitation' using errcode = '42501';
    end if;
    return new;
end;
$$;

create trigger team_members_guard before update on public.team_members
    for each row execute function private.guard_membership();

-- The view of unbilled entries is read only.
create function private.refuse_view_write()
returns trigger language plpgsql as $$
begin
    raise exception 'cannot insert into, update or delete from view "%"', tg_table_name using errcode = '42809';
end;
$$;

create trigger unbilled_time_entries_read_only instead of insert or update or delete
    on public.unbilled_time_entries for each row execute function private.refuse_view_write();

-- Every new account has its profile.
create function private.create_profile()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    insert into public.profiles (id, email) values (new.id, new.email) on conflict (id) do nothing;
    return null;
end;
$$;

create trigger vornelo_profile_for_new_user after insert on auth.users
    for each row execute function private.create_profile();

revoke all on all functions in schema private from public;
grant execute on all functions in schema private to authenticated;
