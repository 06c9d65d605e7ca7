-- Who did the work of a time entry (logged_by_user_id, logged_by_email) is a
-- field of its own, apart from whose the row is (user_id): a hand-over gives
-- the row to a project's owner and leaves its author, and the author outlives
-- the account (the column names it, it no longer refers to it). Every entry
-- has an author, stamped from the token of whoever logs it, and no change of
-- the row changes it.
--
-- A timer stop sent twice is refused by the key of its author, task and
-- start: two people in one meeting are two entries, and a row handed to a
-- project's owner never meets the owner's own entry of the same start.
--
-- Entries of earlier releases get an author once: their user, where they
-- name none or name that user's address; an entry that an earlier hand-over
-- gave to a project's owner still names its author's address, and gets an id
-- of its own for that address (the same for each of that person's entries),
-- so that its hours stay that person's and not the owner's.

alter table public.time_entries drop constraint time_entries_logged_by_user_id_fkey;

update public.time_entries e
set logged_by_user_id = case when e.logged_by_email is null or lower(btrim(e.logged_by_email)) = lower(u.email)
                             then e.user_id
                             else md5('vornelo former member:' || lower(btrim(e.logged_by_email)))::uuid end,
    logged_by_email = coalesce(e.logged_by_email, u.email)
from auth.users u
where e.logged_by_user_id is null and u.id = e.user_id;

alter table public.time_entries alter column logged_by_user_id set not null;

-- The key moves from the row's owner to the entry's author. Entries that
-- shared an author, task and start before keep them: the oldest holds the
-- key, the others are left out of it by id. The owner's column keeps an
-- index of its own, through which a user's own entries are read.
alter table public.time_entries drop constraint time_entries_user_id_task_id_started_at_key;
drop index public.time_entries_logged_by_user_id_idx;
create index time_entries_user_id_task_id_started_at_idx on public.time_entries (user_id, task_id, started_at);
do $$
declare
    repeats uuid[];
begin
    select coalesce(array_agg(id order by id), '{}') into repeats
    from (select id, row_number() over (partition by logged_by_user_id, task_id, started_at
                                        order by created_at, id) as place
          from public.time_entries) as ranked
    where place > 1;
    execute format('create unique index time_entries_logged_by_user_id_task_id_started_at_key '
                   'on public.time_entries (logged_by_user_id, task_id, started_at)%s',
                   case when cardinality(repeats) = 0 then ''
                        else format(' where id <> all (%L::uuid[])', repeats) end);
end;
$$;

-- The author of a new entry is the caller, whatever the row says; a row the
-- service role writes names its own, or its user. A change of the row keeps it.
create or replace function private.stamp_entry_writer()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    if tg_op = 'UPDATE' then
        new.logged_by_user_id := old.logged_by_user_id;
        new.logged_by_email := old.logged_by_email;
    elsif auth.uid() is not null then
        new.logged_by_user_id := auth.uid();
        new.logged_by_email := nullif(auth.jwt() ->> 'email', '');
    else
        new.logged_by_user_id := coalesce(new.logged_by_user_id, new.user_id);
        new.logged_by_email := coalesce(new.logged_by_email,
                                        (select u.email from auth.users u where u.id = new.logged_by_user_id));
    end if;
    return new;
end;
$$;

revoke all on function private.stamp_entry_writer() from public;
