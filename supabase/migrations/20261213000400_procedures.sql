-- The remote procedures the application calls through the row interface.

-- The next invoice number of the caller for this year, "2026-0001" onwards:
-- one above both the last number handed out and any number typed by hand.
create function public.next_invoice_number()
returns text language plpgsql security definer set search_path = '' as $$
declare
    caller uuid := auth.uid();
    this_year bigint := extract(year from current_date)::bigint;
    prefix text := this_year::text || '-';
    highest bigint;
    next bigint;
begin
    if caller is null then
        raise exception 'permission denied for function next_invoice_number' using errcode = '42501';
    end if;
    insert into public.invoice_number_counters (user_id, year, last_number)
    values (caller, this_year, 0) on conflict (user_id, year) do nothing;
    select c.last_number into highest from public.invoice_number_counters c
    where c.user_id = caller and c.year = this_year for update;
    select greatest(highest, coalesce(max(substr(i.number, length(prefix) + 1)::bigint), 0)) into highest
    from public.invoices i
    where i.user_id = caller and substr(i.number, 1, length(prefix)) = prefix
      and substr(i.number, length(prefix) + 1) ~ '^[0-9]{1,18}$';
    next := highest + 1;
    update public.invoice_number_counters set last_number = next where user_id = caller and year = this_year;
    return prefix || case when next < 1000 then lpad(next::text, 4, '0') else next::text end;
end;
$$;

-- Voids an invoice the caller may change; its entries and trips are released.
-- Voiding a void invoice changes nothing.
create function public.void_invoice(p_invoice_id uuid)
returns void language plpgsql security definer set search_path = '' as $$
declare
    found_status text;
begin
    select i.status into found_status from public.invoices i
    where i.id = p_invoice_id and private.owned_or_team(i.user_id, i.team_id) for update;
    if not found then
        raise exception 'invoice % not found', p_invoice_id using errcode = 'P0002';
    end if;
    if not private.invoice_access(p_invoice_id, '{owner,editor}') then
        raise exception 'permission denied: the invoice may not be changed by this user' using errcode = '42501';
    end if;
    if found_status <> 'void' then
        update public.invoices set status = 'void' where id = p_invoice_id;
    end if;
end;
$$;

-- Invites the account with this e-mail address to the team. Owners invite any
-- role, editors viewers and editors. The membership waits for the invitee to
-- accept it. Answers {"status": "invited" | "already_member" | "no_account", "user_id": null}:
-- the answer never turns an address into an account's id.
create function public.invite_team_member_by_email(team_id_param uuid, invitee_email text, member_role text)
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
    if exists (select 1 from public.team_members m where m.team_id = team_id_param and m.user_id = invitee) then
        return jsonb_build_object('status', 'already_member', 'user_id', null);
    end if;
    insert into public.team_members (team_id, user_id, email, role, invited_at, accepted_at)
    values (team_id_param, invitee, invitee_address, member_role, now(), null);
    return jsonb_build_object('status', 'invited', 'user_id', null);
end;
$$;

revoke all on function public.next_invoice_number() from public, anon;
revoke all on function public.void_invoice(uuid) from public, anon;
revoke all on function public.invite_team_member_by_email(uuid, text, text) from public, anon;
grant execute on function public.next_invoice_number() to authenticated;
grant execute on function public.void_invoice(uuid) to authenticated;
grant execute on function public.invite_team_member_by_email(uuid, text, text) to authenticated;
