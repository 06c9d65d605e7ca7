-- One invoice number per user: two numbers are the same when they differ only
-- in letter case or in blanks around them, as the composer compares them; an
-- empty number is no number. Two devices that save the same number at once
-- get one invoice and a refusal (23505).
--
-- Invoices that already share a number keep it, since an issued number is
-- never changed: the oldest of them holds the number, and the later ones are
-- left out of the rule by id.
do $$
declare
    blanks constant text := E' \t\n\013\f\r';
    repeats uuid[];
begin
    select coalesce(array_agg(id order by id), '{}') into repeats
    from (select id, row_number() over (partition by user_id, lower(btrim(number, blanks))
                                        order by created_at, id) as place
          from public.invoices
          where btrim(number, blanks) <> '') as ranked
    where place > 1;
    execute format('create unique index invoices_user_number_key on public.invoices '
                   '(user_id, lower(btrim(number, %1$L))) where btrim(number, %1$L) <> %2$L%3$s',
                   blanks, '',
                   case when cardinality(repeats) = 0 then ''
                        else format(' and id <> all (%L::uuid[])', repeats) end);
end;
$$;
