-- The number that next_invoice_number would hand out now, without taking it:
-- a composer shows it while it is open, and the save takes the number itself,
-- so composers opened and closed leave no gaps.
create function public.peek_invoice_number()
returns text language plpgsql stable security definer set search_path = '' as $$
declare
    caller uuid := auth.uid();
    this_year bigint := extract(year from current_date)::bigint;
    prefix text := this_year::text || '-';
    highest bigint;
    next bigint;
begin
    if caller is null then
        raise exception 'permission denied for function peek_invoice_number' using errcode = '42501';
    end if;
    select coalesce(max(c.last_number), 0) into highest from public.invoice_number_counters c
    where c.user_id = caller and c.year = this_year;
    select greatest(highest, coalesce(max(substr(i.number, length(prefix) + 1)::bigint), 0)) into highest
    from public.invoices i
    where i.user_id = caller and substr(i.number, 1, length(prefix)) = prefix
      and substr(i.number, length(prefix) + 1) ~ '^[0-9]{1,18}$';
    next := highest + 1;
    return prefix || case when next < 1000 then lpad(next::text, 4, '0') else next::text end;
end;
$$;

revoke all on function public.peek_invoice_number() from public, anon;
grant execute on function public.peek_invoice_number() to authenticated;
