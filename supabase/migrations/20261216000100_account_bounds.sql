-- Bounds on what one account may make: names and short texts have a length,
-- an account owns at most 20 teams and has at most 20 invitations open, and
-- an invoice's PDF is the one stored under its own id in its owner's folder.
-- The checks are added NOT VALID: rows written before them stay readable,
-- every new or changed row is held to them.

alter table public.invoices add constraint invoices_pdf_path_check
    check (pdf_path is null or pdf_path = user_id::text || '/invoices/' || id::text || '.pdf') not valid;

alter table public.profiles add constraint profiles_email_length check (char_length(email) <= 320) not valid;
alter table public.profiles add constraint profiles_display_name_length check (char_length(display_name) <= 200) not valid;
alter table public.profiles add constraint profiles_currency_length check (char_length(currency) <= 64) not valid;
alter table public.profiles add constraint profiles_language_length check (char_length(language) <= 64) not valid;
alter table public.profiles add constraint profiles_timezone_length check (char_length(timezone) <= 64) not valid;
alter table public.teams add constraint teams_name_length check (char_length(name) <= 200) not valid;
alter table private.team_members add constraint team_members_email_length check (char_length(email) <= 320) not valid;
alter table public.projects add constraint projects_name_length check (char_length(name) <= 200) not valid;
alter table public.tasks add constraint tasks_title_length check (char_length(title) <= 500) not valid;
alter table public.time_entries add constraint time_entries_logged_by_email_length check (char_length(logged_by_email) <= 320) not valid;
alter table public.clients add constraint clients_name_length check (char_length(name) <= 200) not valid;
alter table public.clients add constraint clients_email_length check (char_length(email) <= 320) not valid;
alter table public.clients add constraint clients_phone_length check (char_length(phone) <= 64) not valid;
alter table public.clients add constraint clients_address_length check (char_length(address) <= 1000) not valid;
alter table public.clients add constraint clients_vat_id_length check (char_length(vat_id) <= 64) not valid;
alter table public.clients add constraint clients_kvk_length check (char_length(kvk) <= 64) not valid;
alter table public.clients add constraint clients_iban_length check (char_length(iban) <= 64) not valid;
alter table public.clients add constraint clients_color_hex_length check (char_length(color_hex) <= 64) not valid;
alter table public.clients add constraint clients_place_label_length check (char_length(place_label) <= 500) not valid;
alter table public.trips add constraint trips_start_label_length check (char_length(start_label) <= 500) not valid;
alter table public.trips add constraint trips_end_label_length check (char_length(end_label) <= 500) not valid;
alter table public.trips add constraint trips_purpose_length check (char_length(purpose) <= 1000) not valid;
alter table public.invoice_templates add constraint invoice_templates_name_length check (char_length(name) <= 200) not valid;
alter table public.invoice_templates add constraint invoice_templates_source_path_length check (char_length(source_path) <= 1000) not valid;
alter table public.invoice_templates add constraint invoice_templates_content_type_length check (char_length(content_type) <= 64) not valid;
alter table public.invoices add constraint invoices_number_length check (char_length(number) <= 64) not valid;
alter table public.invoices add constraint invoices_currency_length check (char_length(currency) <= 64) not valid;
alter table public.invoices add constraint invoices_client_name_length check (char_length(client_name) <= 200) not valid;
alter table public.invoices add constraint invoices_client_email_length check (char_length(client_email) <= 320) not valid;
alter table public.invoices add constraint invoices_client_address_length check (char_length(client_address) <= 1000) not valid;
alter table public.invoices add constraint invoices_pdf_path_length check (char_length(pdf_path) <= 1000) not valid;
alter table public.invoice_lines add constraint invoice_lines_title_length check (char_length(title) <= 500) not valid;
alter table public.invoice_lines add constraint invoice_lines_unit_length check (char_length(unit) <= 64) not valid;

create function private.limit_owned_teams()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    -- One owner's new teams are counted one at a time.
    perform pg_advisory_xact_lock(hashtextextended('owned_teams:' || new.owner_id::text, 0));
    if (select count(*) from public.teams where owner_id = new.owner_id) >= 20 then
        raise exception 'team limit reached: an account owns at most 20 teams' using errcode = '23514';
    end if;
    return new;
end;
$$;

create trigger teams_per_owner_limit before insert on public.teams
    for each row execute function private.limit_owned_teams();

-- Invitations a user has not answered yet; more wait until some are.
create function private.limit_pending_invitations()
returns trigger language plpgsql security definer set search_path = '' as $$
begin
    perform pg_advisory_xact_lock(hashtextextended('pending_invitations:' || new.user_id::text, 0));
    if (select count(*) from private.team_members where user_id = new.user_id and accepted_at is null) >= 20 then
        raise exception 'invitation limit reached: an account has at most 20 open invitations'
            using errcode = '23514';
    end if;
    return new;
end;
$$;

create trigger team_members_pending_limit before insert on private.team_members
    for each row when (new.accepted_at is null) execute function private.limit_pending_invitations();

revoke all on function private.limit_owned_teams(), private.limit_pending_invitations() from public;
