-- Deleting a task took every hour logged on it, whoever had logged it and
-- whether or not it was billed: the entries' own rule (only their user
-- deletes them) was passed by the cascade from the task, and a billed entry
-- went with its invoice's link while the invoice kept its total.
--
-- A time entry now goes, directly or with its task or project, only when the
-- caller may delete it: an entry on an invoice never goes that way (the
-- invoice's links change only through the invoice: void it or delete it
-- first), and another account's entry goes only with the consent of the
-- project's owner (the project's or its team's owner deletes it; a deleted
-- project's entries go with it). The refusals name what was kept, so that
-- the application can say why. The service role, which deletes accounts,
-- is not held to them.
create function private.keep_billed_and_others_hours()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    if auth.uid() is null then
        return old;
    end if;
    if exists (select 1 from public.invoice_entries l where l.time_entry_id = old.id) then
        raise exception 'billed_hours_kept: time on an invoice stays until the invoice is void or deleted'
            using errcode = '23503', table = tg_table_name, schema = tg_table_schema;
    end if;
    if old.user_id <> auth.uid()
       and exists (select 1 from public.projects p
                   where p.id = old.project_id and not private.owned_or_team(p.user_id, p.team_id, '{owner}')) then
        raise exception 'others_hours_kept: the hours of other people go only with the consent of the project''s owner'
            using errcode = '42501', table = tg_table_name, schema = tg_table_schema;
    end if;
    return old;
end;
$$;

revoke all on function private.keep_billed_and_others_hours() from public;

create trigger time_entries_billed_and_others_kept before delete on public.time_entries
    for each row execute function private.keep_billed_and_others_hours();
