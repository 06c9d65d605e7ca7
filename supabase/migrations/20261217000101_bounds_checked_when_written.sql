-- The bounds on texts and on an invoice's PDF path were checks added NOT VALID,
-- and PostgreSQL holds every update of a row to all its checks: an invoice
-- with an older PDF path could not be marked paid, a profile with a long name
-- could not change its currency. vornelo-server holds a row to a bound only
-- when the write sets that column. So do these triggers, named as the checks
-- were and failing as they did (23514): a new row is held to every bound, an
-- update to the bounds of the columns it sets. Older rows keep their values.

create function private.require_text_length()
returns trigger language plpgsql set search_path = '' as $$
declare
    value text := to_jsonb(new) ->> tg_argv[0];
begin
    if char_length(value) > tg_argv[1]::integer then
        raise exception 'new row for relation "%" violates check constraint "%"', tg_table_name, tg_name
            using errcode = 'check_violation', constraint = tg_name, table = tg_table_name,
                  schema = tg_table_schema, detail = format('"%s" holds at most %s characters.', tg_argv[0], tg_argv[1]);
    end if;
    return null;
end;
$$;

-- An invoice's PDF is the one stored under its own id in its owner's folder.
create function private.require_own_pdf_path()
returns trigger language plpgsql set search_path = '' as $$
begin
    if new.pdf_path is not null and new.pdf_path <> new.user_id::text || '/invoices/' || new.id::text || '.pdf' then
        raise exception 'new row for relation "%" violates check constraint "%"', tg_table_name, tg_name
            using errcode = 'check_violation', constraint = tg_name, table = tg_table_name,
                  schema = tg_table_schema;
    end if;
    return null;
end;
$$;

revoke all on function private.require_text_length(), private.require_own_pdf_path() from public;

alter table public.invoices drop constraint invoices_pdf_path_check;
create trigger invoices_pdf_path_check after insert or update of pdf_path, user_id, id on public.invoices
    for each row execute function private.require_own_pdf_path();

alter table public.profiles drop constraint profiles_email_length;
create trigger profiles_email_length after insert or update of email on public.profiles
    for each row execute function private.require_text_length('email', '320');

alter table public.profiles drop constraint profiles_display_name_length;
create trigger profiles_display_name_length after insert or update of display_name on public.profiles
    for each row execute function private.require_text_length('display_name', '200');

alter table public.profiles drop constraint profiles_currency_length;
create trigger profiles_currency_length after insert or update of currency on public.profiles
    for each row execute function private.require_text_length('currency', '64');

alter table public.profiles drop constraint profiles_language_length;
create trigger profiles_language_length after insert or update of language on public.profiles
    for each row execute function private.require_text_length('language', '64');

alter table public.profiles drop constraint profiles_timezone_length;
create trigger profiles_timezone_length after insert or update of timezone on public.profiles
    for each row execute function private.require_text_length('timezone', '64');

alter table public.teams drop constraint teams_name_length;
create trigger teams_name_length after insert or update of name on public.teams
    for each row execute function private.require_text_length('name', '200');

alter table private.team_members drop constraint team_members_email_length;
create trigger team_members_email_length after insert or update of email on private.team_members
    for each row execute function private.require_text_length('email', '320');

alter table public.projects drop constraint projects_name_length;
create trigger projects_name_length after insert or update of name on public.projects
    for each row execute function private.require_text_length('name', '200');

alter table public.tasks drop constraint tasks_title_length;
create trigger tasks_title_length after insert or update of title on public.tasks
    for each row execute function private.require_text_length('title', '500');

alter table public.time_entries drop constraint time_entries_logged_by_email_length;
create trigger time_entries_logged_by_email_length after insert or update of logged_by_email on public.time_entries
    for each row execute function private.require_text_length('logged_by_email', '320');

alter table public.clients drop constraint clients_name_length;
create trigger clients_name_length after insert or update of name on public.clients
    for each row execute function private.require_text_length('name', '200');

alter table public.clients drop constraint clients_email_length;
create trigger clients_email_length after insert or update of email on public.clients
    for each row execute function private.require_text_length('email', '320');

alter table public.clients drop constraint clients_phone_length;
create trigger clients_phone_length after insert or update of phone on public.clients
    for each row execute function private.require_text_length('phone', '64');

alter table public.clients drop constraint clients_address_length;
create trigger clients_address_length after insert or update of address on public.clients
    for each row execute function private.require_text_length('address', '1000');

alter table public.clients drop constraint clients_vat_id_length;
create trigger clients_vat_id_length after insert or update of vat_id on public.clients
    for each row execute function private.require_text_length('vat_id', '64');

alter table public.clients drop constraint clients_kvk_length;
create trigger clients_kvk_length after insert or update of kvk on public.clients
    for each row execute function private.require_text_length('kvk', '64');

alter table public.clients drop constraint clients_iban_length;
create trigger clients_iban_length after insert or update of iban on public.clients
    for each row execute function private.require_text_length('iban', '64');

alter table public.clients drop constraint clients_color_hex_length;
create trigger clients_color_hex_length after insert or update of color_hex on public.clients
    for each row execute function private.require_text_length('color_hex', '64');

alter table public.clients drop constraint clients_place_label_length;
create trigger clients_place_label_length after insert or update of place_label on public.clients
    for each row execute function private.require_text_length('place_label', '500');

alter table public.trips drop constraint trips_start_label_length;
create trigger trips_start_label_length after insert or update of start_label on public.trips
    for each row execute function private.require_text_length('start_label', '500');

alter table public.trips drop constraint trips_end_label_length;
create trigger trips_end_label_length after insert or update of end_label on public.trips
    for each row execute function private.require_text_length('end_label', '500');

alter table public.trips drop constraint trips_purpose_length;
create trigger trips_purpose_length after insert or update of purpose on public.trips
    for each row execute function private.require_text_length('purpose', '1000');

alter table public.invoice_templates drop constraint invoice_templates_name_length;
create trigger invoice_templates_name_length after insert or update of name on public.invoice_templates
    for each row execute function private.require_text_length('name', '200');

alter table public.invoice_templates drop constraint invoice_templates_source_path_length;
create trigger invoice_templates_source_path_length after insert or update of source_path on public.invoice_templates
    for each row execute function private.require_text_length('source_path', '1000');

alter table public.invoice_templates drop constraint invoice_templates_content_type_length;
create trigger invoice_templates_content_type_length after insert or update of content_type on public.invoice_templates
    for each row execute function private.require_text_length('content_type', '64');

alter table public.invoices drop constraint invoices_number_length;
create trigger invoices_number_length after insert or update of number on public.invoices
    for each row execute function private.require_text_length('number', '64');

alter table public.invoices drop constraint invoices_currency_length;
create trigger invoices_currency_length after insert or update of currency on public.invoices
    for each row execute function private.require_text_length('currency', '64');

alter table public.invoices drop constraint invoices_client_name_length;
create trigger invoices_client_name_length after insert or update of client_name on public.invoices
    for each row execute function private.require_text_length('client_name', '200');

alter table public.invoices drop constraint invoices_client_email_length;
create trigger invoices_client_email_length after insert or update of client_email on public.invoices
    for each row execute function private.require_text_length('client_email', '320');

alter table public.invoices drop constraint invoices_client_address_length;
create trigger invoices_client_address_length after insert or update of client_address on public.invoices
    for each row execute function private.require_text_length('client_address', '1000');

alter table public.invoices drop constraint invoices_pdf_path_length;
create trigger invoices_pdf_path_length after insert or update of pdf_path on public.invoices
    for each row execute function private.require_text_length('pdf_path', '1000');

alter table public.invoice_lines drop constraint invoice_lines_title_length;
create trigger invoice_lines_title_length after insert or update of title on public.invoice_lines
    for each row execute function private.require_text_length('title', '500');

alter table public.invoice_lines drop constraint invoice_lines_unit_length;
create trigger invoice_lines_unit_length after insert or update of unit on public.invoice_lines
    for each row execute function private.require_text_length('unit', '64');
