-- What a member makes in a team belongs to the team: when the member's
-- account is deleted, it passes to the team's owner instead of going with
-- the account. Before, only the member's rows inside another account's
-- project stayed; a project the member had made in the team went with the
-- hours its owner had logged there, and an invoice the member had made of
-- the team's work went with its links, so that the hours it billed read as
-- unbilled.
--
-- Before the account's rows are deleted, in this order:
-- - its projects in a team of another account pass to that team's owner;
-- - its invoices that bill what stays pass with their lines and links: an
--   invoice of another account's team to that team's owner, else one of a
--   project that stays, or billing hours or trips of such a project, to that
--   project's owner (the PDF stored in the account's folder goes with the
--   folder; the invoice keeps its number and can be printed again);
-- - its projects whose hours are billed on an invoice that stays pass to
--   that invoice's owner;
-- - its tasks and time entries in a project of another account pass to the
--   project's owner (who did the work stays written in each entry);
-- - its trips billed on an invoice of another account pass to the invoice's
--   owner, its other trips on a project of another account to that owner;
-- - its clients and invoice designs shared with another account's team, or
--   named by an invoice or trip that stays, pass to that team's or row's
--   owner (a design's uploaded file goes with the folder).
-- Everything else goes with the account, as before: what was its alone.

-- Who answers for a project's rows when an account leaves: the owner of the
-- project's team, else the project's owner, when that is another account
-- that still exists. Handing a team's rows to its owner, two members leaving
-- at once never hand rows to each other. (Planned into the statements that
-- ask it, as a function without settings of its own is.)
create function private.project_heirs(leaving uuid)
returns table (project_id uuid, heir uuid) language sql stable as $$
    select p.id, coalesce(nullif(t.owner_id, leaving), nullif(p.user_id, leaving))
    from public.projects p left join public.teams t on t.id = p.team_id
    where exists (select 1 from auth.users u
                  where u.id = coalesce(nullif(t.owner_id, leaving), nullif(p.user_id, leaving)))
$$;

revoke all on function private.project_heirs(uuid) from public;

create or replace function private.hand_over_project_work()
returns trigger language plpgsql security definer set search_path = '' as $$
declare
    leaving constant uuid := old.id;
    line_bytes private.row_bytes_charge[];
begin
    update public.projects p set user_id = t.owner_id
    from public.teams t
    where p.user_id = leaving and t.id = p.team_id and t.owner_id <> leaving
      and exists (select 1 from auth.users u where u.id = t.owner_id);

    with heirs as (
        select i.id,
               coalesce((select t.owner_id from public.teams t where t.id = i.team_id and t.owner_id <> leaving),
                        (select h.heir from private.project_heirs(leaving) h where h.project_id = i.project_id),
                        (select h.heir from public.invoice_entries l
                         join public.time_entries e on e.id = l.time_entry_id
                         join private.project_heirs(leaving) h on h.project_id = e.project_id
                         where l.invoice_id = i.id order by l.id limit 1),
                        (select h.heir from public.invoice_trips l
                         join public.trips r on r.id = l.trip_id
                         join private.project_heirs(leaving) h on h.project_id = r.project_id
                         where l.invoice_id = i.id order by l.id limit 1)) as heir
        from public.invoices i where i.user_id = leaving),
    handed as (
        update public.invoices i set user_id = h.heir, pdf_path = null
        from heirs h
        where i.id = h.id and exists (select 1 from auth.users u where u.id = h.heir)
        returning i.id, i.user_id)
    -- The lines are counted to their invoice's owner.
    select array_agg(c.charge) into line_bytes
    from (select (x.owner, x.bytes, false)::private.row_bytes_charge as charge
          from (select d.user_id as owner, sum(octet_length(to_jsonb(l)::text)) as bytes
                from handed d join public.invoice_lines l on l.invoice_id = d.id group by d.user_id
                union all
                select leaving, -sum(octet_length(to_jsonb(l)::text))
                from handed d join public.invoice_lines l on l.invoice_id = d.id) x
          where x.bytes is not null) c;
    if line_bytes is not null then
        perform private.charge_row_bytes(line_bytes);
    end if;

    update public.projects p set user_id = i.user_id
    from public.time_entries e
    join public.invoice_entries l on l.time_entry_id = e.id
    join public.invoices i on i.id = l.invoice_id
    where p.user_id = leaving and e.project_id = p.id and i.user_id <> leaving
      and exists (select 1 from auth.users u where u.id = i.user_id);

    update public.tasks k set user_id = h.heir
    from private.project_heirs(leaving) h
    where k.user_id = leaving and h.project_id = k.project_id;
    update public.time_entries e set user_id = h.heir
    from private.project_heirs(leaving) h
    where e.user_id = leaving and h.project_id = e.project_id;

    update public.trips r
    set user_id = coalesce((select h.heir from private.project_heirs(leaving) h where h.project_id = r.project_id),
                           (select i.user_id from public.invoice_trips l join public.invoices i on i.id = l.invoice_id
                            where l.trip_id = r.id and i.user_id <> leaving))
    where r.user_id = leaving
      and exists (select 1 from auth.users u
                  where u.id = coalesce((select h.heir from private.project_heirs(leaving) h
                                         where h.project_id = r.project_id),
                                        (select i.user_id from public.invoice_trips l
                                         join public.invoices i on i.id = l.invoice_id
                                         where l.trip_id = r.id and i.user_id <> leaving)));

    update public.clients c set user_id = h.heir
    from (select c2.id,
                 coalesce((select t.owner_id from public.teams t where t.id = c2.team_id and t.owner_id <> leaving),
                          (select i.user_id from public.invoices i
                           where i.client_id = c2.id and i.user_id <> leaving order by i.id limit 1),
                          (select r.user_id from public.trips r
                           where r.client_id = c2.id and r.user_id <> leaving order by r.id limit 1)) as heir
          from public.clients c2 where c2.user_id = leaving) h
    where c.id = h.id and exists (select 1 from auth.users u where u.id = h.heir);

    update public.invoice_templates v set user_id = h.heir, source_path = null
    from (select v2.id,
                 coalesce((select t.owner_id from public.teams t where t.id = v2.team_id and t.owner_id <> leaving),
                          (select i.user_id from public.invoices i
                           where i.template_id = v2.id and i.user_id <> leaving order by i.id limit 1)) as heir
          from public.invoice_templates v2 where v2.user_id = leaving) h
    where v.id = h.id and exists (select 1 from auth.users u where u.id = h.heir);
    return old;
end;
$$;

-- A void invoice stays void when it passes to another account: the hand-over
-- changes its owner and lets go of its PDF, and nothing else.
create or replace function private.refuse_void_change()
returns trigger language plpgsql security definer set search_path = '' as $$
declare
    links constant text[] := array['client_id', 'project_id', 'template_id', 'team_id', 'updated_at'];
    handed constant text[] := array['user_id', 'pdf_path', 'updated_at'];
begin
    if auth.uid() is null and new.user_id <> old.user_id and new.pdf_path is null
       and (to_jsonb(new) - handed) = (to_jsonb(old) - handed) then
        return new;
    end if;
    if (to_jsonb(new) - links) = (to_jsonb(old) - links)
       and (new.client_id, new.project_id, new.template_id, new.team_id)
           is distinct from (old.client_id, old.project_id, old.template_id, old.team_id)
       and (new.client_id is not distinct from old.client_id
            or (new.client_id is null and not exists (select 1 from public.clients where id = old.client_id)))
       and (new.project_id is not distinct from old.project_id
            or (new.project_id is null and not exists (select 1 from public.projects where id = old.project_id)))
       and (new.template_id is not distinct from old.template_id
            or (new.template_id is null
                and not exists (select 1 from public.invoice_templates where id = old.template_id)))
       and (new.team_id is not distinct from old.team_id
            or (new.team_id is null and not exists (select 1 from public.teams where id = old.team_id))) then
        new.updated_at := old.updated_at;
        return new;
    end if;
    raise exception 'invoice_void_final: a void invoice cannot be changed' using errcode = 'P0001';
end;
$$;

-- An invoice that passes to another account keeps its number, also when that
-- account has issued the same number itself: an issued number never changes.
-- No invoice written new or renamed takes a number another invoice of its
-- user holds (the trigger below, which also holds two writes of one number
-- apart); the index that did the same could not leave the passed invoices
-- out, and now only finds the numbers.
drop index public.invoices_user_number_key;
create index invoices_user_number_idx on public.invoices (user_id, lower(btrim(number, E' \t\n\013\f\r')));

create or replace function private.refuse_taken_invoice_number()
returns trigger language plpgsql security definer set search_path = '' as $$
declare
    wanted text := lower(btrim(new.number, E' \t\n\013\f\r'));
begin
    if wanted = '' or (tg_op = 'UPDATE' and wanted = lower(btrim(old.number, E' \t\n\013\f\r'))
                       and (new.user_id = old.user_id or auth.uid() is null)) then
        return new;
    end if;
    perform pg_advisory_xact_lock(hashtextextended('invoice_number:' || new.user_id::text || ':' || wanted, 0));
    if exists (select 1 from public.invoices
               where user_id = new.user_id and id <> new.id
                     and lower(btrim(number, E' \t\n\013\f\r')) = wanted) then
        raise exception 'duplicate key value violates unique constraint "invoices_user_number_key"'
            using errcode = 'unique_violation', constraint = 'invoices_user_number_key',
                  table = tg_table_name, schema = tg_table_schema,
                  detail = 'Another invoice of this user has that number.';
    end if;
    return new;
end;
$$;
