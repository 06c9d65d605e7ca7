-- The bytes of rows each account keeps count against a quota, as its stored
-- objects do: a row counts the length of its values as JSON, charged to its
-- owner (an invoice's lines to the invoice's owner). An insert or update that
-- grows a row past the quota is refused with 54000, which the row interface
-- answers 413; deletes and shrinking updates always pass. The quota is the
-- database setting vornelo.row_bytes_per_user, 256 MiB when unset.

-- No reference to the account: its rows leave the count while the account
-- is deleted, after it is gone; its count goes with its profile.
create table private.account_row_bytes (
    user_id uuid not null primary key,
    bytes bigint not null
);
alter table private.account_row_bytes enable row level security;
revoke all on private.account_row_bytes from public, anon, authenticated;

create function private.row_bytes_quota()
returns bigint language sql stable set search_path = '' as $$
    select coalesce(nullif(current_setting('vornelo.row_bytes_per_user', true), '')::bigint, 268435456)
$$;

-- The account a row is charged to: its owner column, or for an invoice's
-- line the invoice's owner (none once the invoice is gone).
create function private.row_bytes_owner(written jsonb, owner_column text)
returns uuid language sql stable security definer set search_path = '' as $$
    select case when owner_column <> '' then (written ->> owner_column)::uuid
                else (select i.user_id from public.invoices i where i.id = (written ->> 'invoice_id')::uuid) end
$$;

create function private.count_row_bytes()
returns trigger language plpgsql security definer set search_path = '' as $$
declare
    owner_column text := tg_argv[0];
    old_owner uuid;
    new_owner uuid;
    old_size bigint := 0;
    new_size bigint := 0;
begin
    if tg_op in ('UPDATE', 'DELETE') then
        old_owner := private.row_bytes_owner(to_jsonb(old), owner_column);
        old_size := octet_length(to_jsonb(old)::text);
        update private.account_row_bytes set bytes = bytes - old_size where user_id = old_owner;
        if tg_op = 'DELETE' and tg_table_name = 'profiles'
           and not exists (select 1 from auth.users u where u.id = old.id) then
            delete from private.account_row_bytes where user_id = old.id;
        end if;
    end if;
    if tg_op in ('INSERT', 'UPDATE') then
        new_owner := private.row_bytes_owner(to_jsonb(new), owner_column);
        new_size := octet_length(to_jsonb(new)::text);
        if new_owner is not null then
            insert into private.account_row_bytes as counted (user_id, bytes) values (new_owner, new_size)
            on conflict (user_id) do update set bytes = counted.bytes + excluded.bytes;
            if new_size > old_size
               and (select bytes from private.account_row_bytes where user_id = new_owner) > private.row_bytes_quota() then
                raise exception 'row quota reached: an account keeps a bounded amount of rows; delete rows first'
                    using errcode = '54000';
            end if;
        end if;
    end if;
    return null;
end;
$$;

-- The lines of a deleted invoice leave its owner's count before they go;
-- deleted with it, they no longer find the invoice.
create function private.count_invoice_lines_gone()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    update private.account_row_bytes
    set bytes = bytes - (select coalesce(sum(octet_length(to_jsonb(l)::text)), 0)
                         from public.invoice_lines l where l.invoice_id = old.id)
    where user_id = old.user_id;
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
        execute format('create trigger row_bytes after insert or update or delete on public.%I '
                       'for each row execute function private.count_row_bytes(%L)', owned.name, owned.owner_column);
        execute format('insert into private.account_row_bytes as counted (user_id, bytes) '
                       'select o, sum(s) from (select private.row_bytes_owner(to_jsonb(r), %L) as o, '
                       'octet_length(to_jsonb(r)::text) as s from public.%I r) rows where o is not null group by o '
                       'on conflict (user_id) do update set bytes = counted.bytes + excluded.bytes',
                       owned.owner_column, owned.name);
    end loop;
end;
$$;

create trigger row_bytes_lines before delete on public.invoices
    for each row execute function private.count_invoice_lines_gone();

revoke all on function private.row_bytes_quota(), private.row_bytes_owner(jsonb, text), private.count_row_bytes(),
    private.count_invoice_lines_gone() from public;
