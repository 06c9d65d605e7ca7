-- The bytes of rows were counted row by row, each row taking its account's
-- counter as it was written. A statement that touches the rows of two
-- accounts (a task of one holding the entries of another, deleted with them)
-- took the two counters one after the other, and two such statements taking
-- them in opposite orders deadlocked.
--
-- Each statement now sums its rows per account. A statement that adds bytes
-- to an account, or grows a row, counts at once: it takes its accounts'
-- counters in the order of their ids and holds them to the quota as before.
-- A statement that only gives bytes back (every delete, a shrinking update)
-- takes no counter: what it gives back is owed to the counters until the
-- transaction ends, and is then settled in that same order. The cascades of
-- a delete are statements of their own, so the counters a delete lowers are
-- taken only once the whole of it is known.

create table private.account_row_bytes_owed (
    transaction_id bigint not null,
    user_id uuid not null,
    bytes bigint not null,
    primary key (transaction_id, user_id)
);
alter table private.account_row_bytes_owed enable row level security;
revoke all on private.account_row_bytes_owed from public, anon, authenticated;

-- The bytes a statement adds to (or, negative, gives back to) one account;
-- grows: a row of the account written new or grown, which the quota holds.
create type private.row_bytes_charge as (user_id uuid, bytes bigint, grows boolean);

create function private.charge_row_bytes(charges private.row_bytes_charge[])
returns void language plpgsql security definer set search_path = '' as $$
declare
    charge private.row_bytes_charge;
    counted bigint;
begin
    if not exists (select 1 from unnest(charges) c where c.bytes > 0 or c.grows) then
        insert into private.account_row_bytes_owed as owed (transaction_id, user_id, bytes)
        select txid_current(), c.user_id, sum(c.bytes) from unnest(charges) c
        where c.user_id is not null group by c.user_id having sum(c.bytes) <> 0
        on conflict (transaction_id, user_id) do update set bytes = owed.bytes + excluded.bytes;
        return;
    end if;
    for charge in select c.user_id, sum(c.bytes), bool_or(c.grows) from unnest(charges) c
                  where c.user_id is not null group by c.user_id order by c.user_id loop
        counted := null;
        if charge.bytes > 0 then
            insert into private.account_row_bytes as account (user_id, bytes) values (charge.user_id, charge.bytes)
            on conflict (user_id) do update set bytes = account.bytes + excluded.bytes
            returning account.bytes into counted;
        else
            update private.account_row_bytes set bytes = bytes + charge.bytes where user_id = charge.user_id
            returning bytes into counted;
        end if;
        if charge.grows
           and counted + coalesce((select o.bytes from private.account_row_bytes_owed o
                                   where o.transaction_id = txid_current() and o.user_id = charge.user_id), 0)
               > private.row_bytes_quota() then
            raise exception 'row quota reached: an account keeps a bounded amount of rows; delete rows first'
                using errcode = '54000';
        end if;
    end loop;
end;
$$;

-- At the end of the transaction (the first owed row's trigger settles all).
create function private.settle_owed_row_bytes()
returns trigger language plpgsql security definer set search_path = '' as $$
declare
    owed record;
begin
    for owed in select o.user_id, o.bytes from private.account_row_bytes_owed o
                where o.transaction_id = txid_current() order by o.user_id loop
        update private.account_row_bytes set bytes = bytes + owed.bytes where user_id = owed.user_id;
    end loop;
    delete from private.account_row_bytes_owed where transaction_id = txid_current();
    return null;
end;
$$;

create constraint trigger account_row_bytes_owed_settled after insert on private.account_row_bytes_owed
    deferrable initially deferred for each row execute function private.settle_owed_row_bytes();

-- The rows a statement wrote (written) and removed (removed), charged to the
-- account of the owner column given as the argument (see row_bytes_owner).
-- An update that hands a row to another account moves its bytes without
-- holding them to the quota: only the service role's work does that.
create function private.count_statement_row_bytes()
returns trigger language plpgsql security definer set search_path = '' as $$
declare
    owner_column text := tg_argv[0];
    charges private.row_bytes_charge[];
begin
    if tg_op = 'INSERT' then
        select array_agg((private.row_bytes_owner(to_jsonb(n), owner_column),
                          octet_length(to_jsonb(n)::text), true)::private.row_bytes_charge)
        into charges from written n;
    elsif tg_op = 'DELETE' then
        select array_agg((private.row_bytes_owner(to_jsonb(o), owner_column),
                          -octet_length(to_jsonb(o)::text), false)::private.row_bytes_charge)
        into charges from removed o;
    else
        select array_agg(c.charge) into charges
        from (select (private.row_bytes_owner(to_jsonb(o), owner_column),
                      -octet_length(to_jsonb(o)::text), false)::private.row_bytes_charge as charge
              from removed o
              union all
              select (private.row_bytes_owner(to_jsonb(n), owner_column), octet_length(to_jsonb(n)::text),
                      octet_length(to_jsonb(n)::text) > octet_length(to_jsonb(o)::text)
                      and private.row_bytes_owner(to_jsonb(n), owner_column)
                          is not distinct from private.row_bytes_owner(to_jsonb(o), owner_column)
                     )::private.row_bytes_charge
              from written n join removed o on o.id = n.id) c;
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

-- The lines of a deleted invoice are given back to its owner before they go;
-- deleted with it, they no longer find the invoice.
create or replace function private.count_invoice_lines_gone()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    perform private.charge_row_bytes(array[(old.user_id,
        -(select coalesce(sum(octet_length(to_jsonb(l)::text)), 0) from public.invoice_lines l
          where l.invoice_id = old.id), false)::private.row_bytes_charge]);
    return old;
end;
$$;

do $$
declare
    owned record;
begin
    for owned in select * from (values ('profiles', 'id'), ('teams', 'owner_id'), ('projects', 'user_id'),
                                       ('tasks', 'user_id'), ('time_entries', 'user_id'), ('clients', 'user_id'),
                                       ('trips', 'user_id'), ('invoice_templates', 'user_id'),
                                       ('invoices', 'user_id'), ('invoice_lines', '')) as t(name, owner_column)
    loop
        execute format('drop trigger row_bytes on public.%I', owned.name);
        execute format('create trigger row_bytes_insert after insert on public.%I referencing new table as written '
                       'for each statement execute function private.count_statement_row_bytes(%L)',
                       owned.name, owned.owner_column);
        execute format('create trigger row_bytes_update after update on public.%I '
                       'referencing old table as removed new table as written '
                       'for each statement execute function private.count_statement_row_bytes(%L)',
                       owned.name, owned.owner_column);
        execute format('create trigger row_bytes_delete after delete on public.%I referencing old table as removed '
                       'for each statement execute function private.count_statement_row_bytes(%L)',
                       owned.name, owned.owner_column);
    end loop;
end;
$$;

drop function private.count_row_bytes();

revoke all on function private.charge_row_bytes(private.row_bytes_charge[]), private.settle_owed_row_bytes(),
    private.count_statement_row_bytes() from public;
