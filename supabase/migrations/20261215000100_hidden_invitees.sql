-- Until an invitation is accepted, only the invitee sees whose it is: the
-- team reads a pending membership without its user_id, so that inviting an
-- e-mail address never turns it into an account's id.
--
-- The memberships move to private.team_members; public.team_members is a view
-- of them under the caller's row rules (security_invoker), with user_id null
-- on a pending membership of someone else. Filters, orders and the rows a
-- write returns see the view's columns. Deletes pass through the view as they
-- are; inserts and updates go through the triggers below, which keep the
-- table's own rules and triggers in force.

alter table public.team_members set schema private;

create view public.team_members with (security_invoker = true) as
select m.team_id,
       case when m.accepted_at is not null or m.user_id = auth.uid() then m.user_id end as user_id,
       m.email, m.role, m.invited_at, m.accepted_at
from private.team_members m;

alter view public.team_members alter column role set default 'viewer';
alter view public.team_members alter column invited_at set default now();

-- The checks of the row rules and the procedures read the table itself.
create or replace function private.in_team(team uuid, roles text[] default null)
returns boolean language sql stable security definer set search_path = '' as $$
    select auth.uid() is not null and (
        exists (select 1 from public.teams t where t.id = team and t.owner_id = auth.uid())
        or exists (select 1 from private.team_members m
                   where m.team_id = team and m.user_id = auth.uid() and m.accepted_at is not null
                     and (roles is null or m.role = any (roles))))
$$;

create or replace function private.invited_to(team uuid)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from private.team_members m where m.team_id = team and m.user_id = auth.uid())
$$;

create or replace function private.add_team_owner()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    insert into private.team_members (team_id, user_id, email, role, invited_at, accepted_at)
    values (new.id, new.owner_id, coalesce((select u.email from auth.users u where u.id = new.owner_id), ''),
            'owner', now(), now());
    return null;
end;
$$;

create or replace function private.limit_team_members()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    perform 1 from public.teams where id = new.team_id for update;
    if (select count(*) from private.team_members where team_id = new.team_id) >= 10 then
        raise exception 'team member limit reached: a team has at most 10 members' using errcode = '23514';
    end if;
    return new;
end;
$$;

create or replace function public.invite_team_member_by_email(team_id_param uuid, invitee_email text, member_role text)
returns jsonb language plpgsql security definer set search_path = '' as $$
declare
    invitee uuid;
    invitee_address text;
begin
    if member_role is null or member_role not in ('owner', 'editor', 'viewer') then
        raise exception 'invalid input value for enum team_role: "%"', member_role using errcode = '22P02';
    end if;
    if not private.in_team(team_id_param, '{owner,editor}') then
        raise exception 'only the team owner and editors can invite members' using errcode = '42501';
    end if;
    if member_role = 'owner' and not private.in_team(team_id_param, '{owner}') then
        raise exception 'only team owners can invite owners' using errcode = '42501';
    end if;
    select u.id, u.email into invitee, invitee_address from auth.users u
    where lower(u.email) = lower(btrim(invitee_email));
    if invitee is null then
        return jsonb_build_object('status', 'no_account', 'user_id', null);
    end if;
    if exists (select 1 from private.team_members m where m.team_id = team_id_param and m.user_id = invitee) then
        return jsonb_build_object('status', 'already_member', 'user_id', null);
    end if;
    insert into private.team_members (team_id, user_id, email, role, invited_at, accepted_at)
    values (team_id_param, invitee, invitee_address, member_role, now(), null);
    return jsonb_build_object('status', 'invited', 'user_id', null);
end;
$$;

-- A membership as the view shows it to the caller.
create function private.membership_as_seen(written private.team_members)
returns public.team_members language sql stable set search_path = '' as $$
    select written.team_id,
           case when written.accepted_at is not null or written.user_id = auth.uid() then written.user_id end,
           written.email, written.role, written.invited_at, written.accepted_at
$$;

-- A membership written through the view is added pending, under the
-- table's rules for the caller (security invoker).
create function private.insert_membership()
returns trigger language plpgsql set search_path = '' as $$
declare
    written private.team_members;
begin
    if auth.uid() is not null and new.accepted_at is not null then
        raise exception 'a membership is accepted by its invitee only' using errcode = '42501';
    end if;
    insert into private.team_members (team_id, user_id, email, role, invited_at, accepted_at)
    values (new.team_id, new.user_id, new.email, new.role, new.invited_at, new.accepted_at)
    returning * into written;
    return private.membership_as_seen(written);
end;
$$;

-- A change through the view reaches the membership that the view's row
-- shows: by its user, or, where the user is hidden, as the pending
-- membership of its team and address. No write names a hidden user.
create function private.update_membership()
returns trigger language plpgsql set search_path = '' as $$
declare
    written private.team_members;
begin
    if new.user_id is distinct from old.user_id then
        raise exception 'the team and the user of a membership cannot be changed' using errcode = '42501';
    end if;
    update private.team_members m
    set team_id = new.team_id, role = new.role, invited_at = new.invited_at, accepted_at = new.accepted_at
    where m.team_id = old.team_id
      and case when old.user_id is null
               then m.email = old.email and m.accepted_at is null and m.user_id is distinct from auth.uid()
               else m.user_id = old.user_id end
    returning * into written;
    if not found then
        return null;
    end if;
    -- The address is a column of its own in the table's triggers: it is
    -- named only when the write changes it.
    if new.email is distinct from old.email then
        update private.team_members m set email = new.email
        where m.team_id = written.team_id and m.user_id = written.user_id
        returning * into written;
    end if;
    return private.membership_as_seen(written);
end;
$$;

revoke all on function private.membership_as_seen(private.team_members), private.insert_membership(),
    private.update_membership() from public;
grant execute on function private.membership_as_seen(private.team_members), private.insert_membership(),
    private.update_membership() to authenticated, service_role;

create trigger team_members_insert instead of insert on public.team_members
    for each row execute function private.insert_membership();
create trigger team_members_update instead of update on public.team_members
    for each row execute function private.update_membership();

-- The view is the row interface's table; the table itself is reached through
-- it (its row rules apply to the caller) and by the checks above.
revoke all on public.team_members from anon, authenticated;
grant select, insert, update, delete on public.team_members to authenticated;
grant all on public.team_members to service_role;
revoke all on private.team_members from anon;
grant select, insert, update, delete on private.team_members to authenticated;
grant all on private.team_members to service_role;
