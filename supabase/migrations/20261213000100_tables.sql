-- Vornelo's tables, view and indexes. Every row belongs to an auth user and
-- goes when the user goes. Deleting a project deletes its tasks and their
-- time entries; deleting an invoice deletes its lines and its entry and trip
-- links; other references are cleared.

create table public.profiles (
    id uuid not null primary key default auth.uid() references auth.users (id) on delete cascade,
    email text,
    display_name text,
    default_hourly_rate double precision,
    currency text,
    language text,
    travel jsonb,
    onboarding jsonb,
    onboarding_complete boolean not null default false,
    timezone text,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

create table public.teams (
    id uuid not null primary key default gen_random_uuid(),
    owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    name text not null,
    created_at timestamptz not null default now()
);

create table public.team_members (
    team_id uuid not null references public.teams (id) on delete cascade,
    user_id uuid not null references auth.users (id) on delete cascade,
    email text not null,
    role text not null default 'viewer'
        constraint team_members_role_check check (role in ('owner', 'editor', 'viewer')),
    invited_at timestamptz default now(),
    accepted_at timestamptz,
    primary key (team_id, user_id)
);

create table public.projects (
    id uuid not null primary key default gen_random_uuid(),
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    team_id uuid references public.teams (id) on delete set null,
    name text not null,
    description text,
    hourly_rate double precision,
    total_price double precision,
    status text not null default 'active'
        constraint projects_status_check check (status in ('active', 'archived', 'completed')),
    billing jsonb,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

create table public.tasks (
    id uuid not null primary key default gen_random_uuid(),
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    project_id uuid not null references public.projects (id) on delete cascade,
    title text not null,
    description text,
    status text not null default 'not_started'
        constraint tasks_status_check check (status in ('not_started', 'in_progress', 'completed')),
    priority text not null default 'medium'
        constraint tasks_priority_check check (priority in ('low', 'medium', 'high')),
    due_date date,
    hourly_rate double precision,
    total_price double precision,
    time_spent_seconds bigint not null default 0
        constraint tasks_time_spent_seconds_check check (time_spent_seconds >= 0),
    started_at timestamptz,
    attachments jsonb,
    billing jsonb,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

-- One entry per user, task and start: a timer stop that is sent twice is refused (23505).
create table public.time_entries (
    id uuid not null primary key default gen_random_uuid(),
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    task_id uuid not null references public.tasks (id) on delete cascade,
    project_id uuid not null references public.projects (id) on delete cascade,
    started_at timestamptz not null,
    ended_at timestamptz not null,
    duration_seconds bigint not null default 0
        constraint time_entries_duration_seconds_check check (duration_seconds >= 0),
    logged_by_user_id uuid references auth.users (id) on delete set null,
    logged_by_email text,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    constraint time_entries_user_id_task_id_started_at_key unique (user_id, task_id, started_at)
);

create table public.clients (
    id uuid not null primary key default gen_random_uuid(),
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    team_id uuid references public.teams (id) on delete set null,
    name text not null,
    email text,
    phone text,
    address text,
    vat_id text,
    kvk text,
    iban text,
    notes text,
    color_hex text,
    archived boolean not null default false,
    lat double precision,
    lng double precision,
    place_label text,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

-- mode and kind stay free text: rows recorded by the phone application may carry other values.
create table public.trips (
    id uuid not null primary key default gen_random_uuid(),
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    project_id uuid references public.projects (id) on delete set null,
    task_id uuid references public.tasks (id) on delete set null,
    client_id uuid references public.clients (id) on delete set null,
    started_at timestamptz not null,
    ended_at timestamptz,
    start_lat double precision,
    start_lng double precision,
    start_label text,
    end_lat double precision,
    end_lng double precision,
    end_label text,
    distance_m bigint not null default 0
        constraint trips_distance_m_check check (distance_m >= 0),
    route text,
    mode text not null default 'car',
    source text not null default 'manual',
    kind text not null default 'business',
    billable boolean not null default false,
    purpose text,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

create table public.invoice_templates (
    id uuid not null primary key default gen_random_uuid(),
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    team_id uuid references public.teams (id) on delete set null,
    name text not null,
    source_path text,
    content_type text,
    style jsonb,
    is_default boolean not null default false,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

create table public.invoices (
    id uuid not null primary key default gen_random_uuid(),
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    team_id uuid references public.teams (id) on delete set null,
    project_id uuid references public.projects (id) on delete set null,
    template_id uuid references public.invoice_templates (id) on delete set null,
    client_id uuid references public.clients (id) on delete set null,
    number text not null,
    issued_at date not null default current_date,
    due_at date,
    currency text not null default 'EUR',
    subtotal double precision not null default 0,
    vat_amount double precision not null default 0,
    total double precision not null default 0,
    status text not null default 'draft'
        constraint invoices_status_check check (status in ('draft', 'sent', 'paid', 'void')),
    client_name text,
    client_email text,
    client_address text,
    notes text,
    cover_note text,
    pdf_path text,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

-- pool_project_id: a line that bills a project's pool of tasks priced by the project.
create table public.invoice_lines (
    id uuid not null primary key default gen_random_uuid(),
    invoice_id uuid not null references public.invoices (id) on delete cascade,
    task_id uuid references public.tasks (id) on delete set null,
    pool_project_id uuid references public.projects (id) on delete set null,
    title text not null,
    description text,
    quantity double precision not null default 0,
    unit text,
    unit_price double precision not null default 0,
    amount double precision not null default 0,
    order_index bigint not null default 0,
    created_at timestamptz not null default now()
);

-- A time entry or a trip is on at most one invoice; voiding an invoice releases them.
create table public.invoice_entries (
    id uuid not null primary key default gen_random_uuid(),
    invoice_id uuid not null references public.invoices (id) on delete cascade,
    time_entry_id uuid not null references public.time_entries (id) on delete cascade
        constraint invoice_entries_time_entry_id_key unique,
    created_at timestamptz not null default now()
);

create table public.invoice_trips (
    id uuid not null primary key default gen_random_uuid(),
    invoice_id uuid not null references public.invoices (id) on delete cascade,
    trip_id uuid not null references public.trips (id) on delete cascade
        constraint invoice_trips_trip_id_key unique,
    created_at timestamptz not null default now()
);

-- Invoice numbers handed out per user and year (next_invoice_number); not served as rows.
create table public.invoice_number_counters (
    user_id uuid not null references auth.users (id) on delete cascade,
    year bigint not null,
    last_number bigint not null,
    primary key (user_id, year)
);

create index team_members_user_id_idx on public.team_members (user_id);
create index projects_user_id_idx on public.projects (user_id);
create index projects_team_id_idx on public.projects (team_id);
create index tasks_project_id_idx on public.tasks (project_id);
create index tasks_user_id_idx on public.tasks (user_id);
create index time_entries_task_id_idx on public.time_entries (task_id);
create index time_entries_project_id_idx on public.time_entries (project_id);
-- Serves the recent entries in pages, newest first.
create index time_entries_recent_idx on public.time_entries (ended_at, id, user_id);
create index clients_user_id_idx on public.clients (user_id);
create index clients_team_id_idx on public.clients (team_id);
create index trips_user_id_idx on public.trips (user_id);
create index trips_project_id_idx on public.trips (project_id);
create index invoice_templates_user_id_idx on public.invoice_templates (user_id);
create index invoices_user_id_idx on public.invoices (user_id);
create index invoices_team_id_idx on public.invoices (team_id);
create index invoice_lines_invoice_id_idx on public.invoice_lines (invoice_id);
create index invoice_entries_invoice_id_idx on public.invoice_entries (invoice_id);
create index invoice_trips_invoice_id_idx on public.invoice_trips (invoice_id);
