-- Invitations are bounded per inviting account as well as per invitee: an
-- account has at most 50 invitations waiting for an answer, and an invitee
-- that declined (deleted unanswered) two invitations of one inviter gets no
-- more from it. So a stranger cannot keep an account's 20 open invitations
-- filled: each one declined counts against the stranger. The database
-- settings vornelo.open_invitations_per_inviter and
-- vornelo.declines_that_stop_an_inviter change the two bounds.

alter table private.team_members add column invited_by uuid references auth.users(id) on delete set null;

-- The invitee, and the team once the invitation is accepted, see who sent it.
create or replace view public.team_members with (security_invoker = true) as
select m.team_id,
       case when m.accepted_at is not null or m.user_id = auth.uid() then m.user_id end as user_id,
       m.email, m.role, m.invited_at, m.accepted_at,
       case when m.accepted_at is not null or m.user_id = auth.uid() then m.invited_by end as invited_by
from private.team_members m;

create or replace function private.membership_as_seen(written private.team_members)
returns public.team_members language sql stable set search_path = '' as $$
    select written.team_id,
           case when written.accepted_at is not null or written.user_id = auth.uid() then written.user_id end,
           written.email, written.role, written.invited_at, written.accepted_at,
           case when written.accepted_at is not null or written.user_id = auth.uid() then written.invited_by end
$$;

create table private.team_invitation_declines (
    invitee_id uuid not null references auth.users(id) on delete cascade,
    inviter_id uuid not null references auth.users(id) on delete cascade,
    declines integer not null,
    primary key (invitee_id, inviter_id)
);
alter table private.team_invitation_declines enable row level security;
revoke all on private.team_invitation_declines from public, anon, authenticated;

-- Every membership records who added it; no write names someone else.
create function private.stamp_inviter()
returns trigger language plpgsql set search_path = '' as $$
begin
    new.invited_by := coalesce(auth.uid(), case when tg_op = 'UPDATE' then old.invited_by end);
    return new;
end;
$$;

create trigger team_members_inviter before insert on private.team_members
    for each row execute function private.stamp_inviter();
create trigger team_members_inviter_kept before update of invited_by on private.team_members
    for each row execute function private.stamp_inviter();

create function private.limit_invitations_by_inviter()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    if new.invited_by is null then
        return new;
    end if;
    perform pg_advisory_xact_lock(hashtextextended('sent_invitations:' || new.invited_by::text, 0));
    if (select declines from private.team_invitation_declines
        where invitee_id = new.user_id and inviter_id = new.invited_by)
       >= coalesce(nullif(current_setting('vornelo.declines_that_stop_an_inviter', true), '')::integer, 2) then
        raise exception 'invitation refused: this account declined your invitations' using errcode = '23514';
    end if;
    if (select count(*) from private.team_members where invited_by = new.invited_by and accepted_at is null)
       >= coalesce(nullif(current_setting('vornelo.open_invitations_per_inviter', true), '')::integer, 50) then
        raise exception 'invitation limit reached: too many invitations of this account wait for an answer'
            using errcode = '23514';
    end if;
    return new;
end;
$$;

create trigger team_members_inviter_limit before insert on private.team_members
    for each row when (new.accepted_at is null) execute function private.limit_invitations_by_inviter();

-- An invitee that deletes its own unanswered invitation declines it.
create function private.record_decline()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    if old.accepted_at is null and old.invited_by is not null and old.user_id = auth.uid()
       and old.invited_by <> old.user_id then
        insert into private.team_invitation_declines (invitee_id, inviter_id, declines)
        values (old.user_id, old.invited_by, 1)
        on conflict (invitee_id, inviter_id) do update set declines = private.team_invitation_declines.declines + 1;
    end if;
    return null;
end;
$$;

create trigger team_members_declined after delete on private.team_members
    for each row execute function private.record_decline();

revoke all on function private.stamp_inviter(), private.limit_invitations_by_inviter(), private.record_decline()
    from public;
