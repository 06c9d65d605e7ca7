-- Two members each deleting a project that held trips of the other
-- deadlocked: the cascade that cleared the trips' project stamped them, the
-- stamp made each row a few bytes longer, and a row grown took its account's
-- counter at once, mid-statement, while the counter of the deleting member
-- was taken only at commit. A row updated twice by one cascade (a trip named
-- both a deleted project and one of its tasks) was also counted twice.
--
-- Now a statement takes a counter at once only for the rows a signed-in user
-- grows, to hold them to the quota, and judges the growth on the row's
-- content, not on its stamp. Everything else a statement adds or gives back
-- (a cascade's cleared references, the rows a deleted account hands over,
-- the work of the service role) is owed to its accounts until the
-- transaction ends, and then settled in the order of their ids. A row's
-- versions are counted once each: what a statement wrote less what it
-- removed, whatever the number of times it changed the row.

create or replace function private.charge_row_bytes(charges private.row_bytes_charge[])
returns void language plpgsql security definer set search_path = '' as $$
declare
    charge private.row_bytes_charge;
    counted bigint;
begin
    insert into private.account_row_bytes_owed as owed (transaction_id, user_id, bytes)
    select txid_current(), c.user_id, sum(c.bytes) from unnest(charges) c
    where c.user_id is not null group by c.user_id having not bool_or(c.grows) and sum(c.bytes) <> 0
    on conflict (transaction_id, user_id) do update set bytes = owed.bytes + excluded.bytes;
    for charge in select c.user_id, sum(c.bytes), true from unnest(charges) c
                  where c.user_id is not null group by c.user_id having bool_or(c.grows) order by c.user_id loop
        insert into private.account_row_bytes as account (user_id, bytes) values (charge.user_id, charge.bytes)
        on conflict (user_id) do update set bytes = account.bytes + excluded.bytes
        returning account.bytes into counted;
        if counted + coalesce((select o.bytes from private.account_row_bytes_owed o
                               where o.transaction_id = txid_current() and o.user_id = charge.user_id), 0)
           > private.row_bytes_quota() then
            raise exception 'row quota reached: an account keeps a bounded amount of rows; delete rows first'
                using errcode = '54000';
        end if;
    end loop;
end;
$$;

-- What was owed, settled at the end of the transaction; an account first
-- counted here gets its counter, an account gone meanwhile none.
create or replace function private.settle_owed_row_bytes()
returns trigger language plpgsql security definer set search_path = '' as $$
declare
    owed record;
begin
    for owed in select o.user_id, o.bytes from private.account_row_bytes_owed o
                where o.transaction_id = txid_current() order by o.user_id loop
        if exists (select 1 from auth.users u where u.id = owed.user_id) then
            insert into private.account_row_bytes as account (user_id, bytes) values (owed.user_id, owed.bytes)
            on conflict (user_id) do update set bytes = account.bytes + excluded.bytes;
        end if;
    end loop;
    delete from private.account_row_bytes_owed where transaction_id = txid_current();
    return null;
end;
$$;

create or replace function private.count_statement_row_bytes()
returns trigger language plpgsql security definer set search_path = '' as $$
declare
    owner_column text := tg_argv[0];
    by_user boolean := auth.uid() is not null;
    charges private.row_bytes_charge[];
begin
    if tg_op = 'INSERT' then
        select array_agg((private.row_bytes_owner(to_jsonb(n), owner_column),
                          octet_length(to_jsonb(n)::text), by_user)::private.row_bytes_charge)
        into charges from written n;
    elsif tg_op = 'DELETE' then
        select array_agg((private.row_bytes_owner(to_jsonb(o), owner_column),
                          -octet_length(to_jsonb(o)::text), false)::private.row_bytes_charge)
        into charges from removed o;
    else
        with versions as (
            select n.id, private.row_bytes_owner(to_jsonb(n), owner_column) as owner,
                   octet_length(to_jsonb(n)::text) as bytes,
                   octet_length((to_jsonb(n) - 'updated_at')::text) as content
            from written n
            union all
            select o.id, private.row_bytes_owner(to_jsonb(o), owner_column),
                   -octet_length(to_jsonb(o)::text), -octet_length((to_jsonb(o) - 'updated_at')::text)
            from removed o),
        -- A row grows when a user's statement lengthens its content and leaves its owner.
        grown as (
            select (array_agg(distinct v.owner))[1] as owner from versions v
            group by v.id
            having by_user and sum(v.content) > 0 and count(distinct v.owner) = 1 and bool_and(v.owner is not null))
        select array_agg(c.charge) into charges
        from (select (v.owner, v.bytes, false)::private.row_bytes_charge as charge from versions v
              union all
              select (g.owner, 0, true)::private.row_bytes_charge from grown g) c;
    end if;
    if charges is not null then
        perform private.charge_row_bytes(charges);
    end if;
    -- An account's count goes with its profile once the account is gone.
    if tg_op = 'DELETE' and tg_table_name = 'profiles' then
        delete from private.account_row_bytes a using removed o
        where a.user_id = o.id and not exists (select 1 from auth.users u where u.id = o.id);
    end if;
    return null;
end;
$$;
