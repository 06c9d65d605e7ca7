-- A void invoice refused every change, also the one its foreign keys make
-- when the client, project, template or team it names is deleted: that row
-- could then never go. Such a link is now cleared, and nothing else of the
-- invoice changes: it keeps its number, its PDF, the names printed on it and
-- its updated_at. Any other change stays refused.
create or replace function private.refuse_void_change()
returns trigger language plpgsql security definer set search_path = '' as $$
declare
    links constant text[] := array['client_id', 'project_id', 'template_id', 'team_id', 'updated_at'];
begin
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

-- The unique index on invoice numbers leaves out the invoices that shared a
-- number before it: one of them could be renamed onto a number another
-- invoice holds, and once renamed its new number was held by no index. No
-- invoice, new or renamed, takes a number another invoice of its user holds.
-- Writes of one number wait for each other, so two at once cannot both pass.
create function private.refuse_taken_invoice_number()
returns trigger language plpgsql security definer set search_path = '' as $$
declare
    wanted text := lower(btrim(new.number, E' \t\n\013\f\r'));
begin
    if wanted = '' or (tg_op = 'UPDATE' and new.user_id = old.user_id
                       and wanted = lower(btrim(old.number, E' \t\n\013\f\r'))) then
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

revoke all on function private.refuse_taken_invoice_number() from public;

create trigger invoices_number_taken before insert or update of number, user_id on public.invoices
    for each row execute function private.refuse_taken_invoice_number();
