-- Row-level security: a user reaches their own rows and the rows of teams in
-- which an accepted membership allows it (owners and editors change, viewers
-- only read; deleting a shared row takes its owner or the team's owner).
-- A pending invitation grants nothing but the sight of the team and of the
-- invitee's own membership. The anon key alone reaches no table.

create schema if not exists private;
revoke all on schema private from public;
grant usage on schema private to authenticated;

-- The checks below read the tables without their row rules (security definer),
-- so that a rule can ask about other tables without recursing into theirs.

-- The caller owns the team, or holds an accepted membership in it with one of
-- the roles (any role when roles is null).
create function private.in_team(team uuid, roles text[] default null)
returns boolean language sql stable security definer set search_path = '' as $$
    select auth.uid() is not null and (
        exists (select 1 from public.teams t where t.id = team and t.owner_id = auth.uid())
        or exists (select 1 from public.team_members m
                   where m.team_id = team and m.user_id = auth.uid() and m.accepted_at is not null
                     and (roles is null or m.role = any (roles))))
$$;

-- The caller has been invited to the team, whether the invitation is accepted yet or not.
create function private.invited_to(team uuid)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.team_members m where m.team_id = team and m.user_id = auth.uid())
$$;

-- A row that is the caller's, or shared with a team where the caller has one of the roles.
create function private.owned_or_team(owner uuid, team uuid, roles text[] default null)
returns boolean language sql stable security definer set search_path = '' as $$
    select coalesce(owner = auth.uid(), false) or (team is not null and private.in_team(team, roles))
$$;

create function private.project_access(project uuid, roles text[] default null)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.projects p
                   where p.id = project and private.owned_or_team(p.user_id, p.team_id, roles))
$$;

-- Reading a task takes its project or having made it; changing it takes its project.
create function private.task_access(task uuid, roles text[] default null)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.tasks k
                   where k.id = task
                     and ((roles is null and k.user_id = auth.uid()) or private.project_access(k.project_id, roles)))
$$;

create function private.client_access(client uuid)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.clients c where c.id = client and private.owned_or_team(c.user_id, c.team_id))
$$;

create function private.template_access(template uuid)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.invoice_templates v
                   where v.id = template and private.owned_or_team(v.user_id, v.team_id))
$$;

create function private.invoice_access(invoice uuid, roles text[] default null)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.invoices i
                   where i.id = invoice and private.owned_or_team(i.user_id, i.team_id, roles))
$$;

create function private.entry_access(entry uuid)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.time_entries e
                   where e.id = entry and (e.user_id = auth.uid() or private.project_access(e.project_id)))
$$;

create function private.trip_access(trip uuid)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.trips r
                   where r.id = trip
                     and (r.user_id = auth.uid() or (r.project_id is not null and private.project_access(r.project_id))))
$$;

-- The entry is on an invoice that is not void, whoever may see that invoice.
create function private.entry_is_billed(entry uuid)
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from public.invoice_entries ie join public.invoices i on i.id = ie.invoice_id
                   where ie.time_entry_id = entry and i.status <> 'void')
$$;

revoke all on all functions in schema private from public;
grant execute on all functions in schema private to authenticated;

alter table public.profiles enable row level security;
alter table public.teams enable row level security;
alter table public.team_members enable row level security;
alter table public.projects enable row level security;
alter table public.tasks enable row level security;
alter table public.time_entries enable row level security;
alter table public.clients enable row level security;
alter table public.trips enable row level security;
alter table public.invoice_templates enable row level security;
alter table public.invoices enable row level security;
alter table public.invoice_lines enable row level security;
alter table public.invoice_entries enable row level security;
alter table public.invoice_trips enable row level security;
alter table public.invoice_number_counters enable row level security;

-- Profiles: each user reads and writes their own.
create policy profiles_read on public.profiles for select to authenticated using (id = auth.uid());
create policy profiles_insert on public.profiles for insert to authenticated with check (id = auth.uid());
create policy profiles_update on public.profiles for update to authenticated
    using (id = auth.uid()) with check (id = auth.uid());
create policy profiles_delete on public.profiles for delete to authenticated using (id = auth.uid());

-- Teams: seen by their owner and everyone invited; changed and deleted by their owners.
create policy teams_read on public.teams for select to authenticated
    using (owner_id = auth.uid() or private.invited_to(id));
create policy teams_insert on public.teams for insert to authenticated with check (owner_id = auth.uid());
create policy teams_update on public.teams for update to authenticated
    using (private.in_team(id, '{owner}')) with check (private.in_team(id, '{owner}'));
create policy teams_delete on public.teams for delete to authenticated using (private.in_team(id, '{owner}'));

-- Memberships: a team's owner adds and changes any; an editor adds and changes
-- viewers and editors; members see their team's memberships, an invitee only
-- its own; a member may leave, and an owner may remove anyone. The columns a
-- member may change of its own row are kept by team_members_guard.
create policy team_members_read on public.team_members for select to authenticated
    using (user_id = auth.uid() or private.in_team(team_id));
create policy team_members_insert on public.team_members for insert to authenticated
    with check (private.in_team(team_id, '{owner}')
                or (private.in_team(team_id, '{editor}') and role in ('editor', 'viewer')));
create policy team_members_update on public.team_members for update to authenticated
    using (user_id = auth.uid() or private.in_team(team_id, '{owner}')
           or (private.in_team(team_id, '{editor}') and role in ('editor', 'viewer')))
    with check (user_id = auth.uid() or private.in_team(team_id, '{owner}')
                or (private.in_team(team_id, '{editor}') and role in ('editor', 'viewer')));
create policy team_members_delete on public.team_members for delete to authenticated
    using (user_id = auth.uid() or private.in_team(team_id, '{owner}'));

-- Rows of a user that a team may share: projects, clients, templates, invoices.
create policy projects_read on public.projects for select to authenticated
    using (private.owned_or_team(user_id, team_id));
create policy projects_insert on public.projects for insert to authenticated
    with check (user_id = auth.uid() and (team_id is null or private.in_team(team_id, '{owner,editor}')));
create policy projects_update on public.projects for update to authenticated
    using (private.owned_or_team(user_id, team_id, '{owner,editor}'))
    with check (private.owned_or_team(user_id, team_id, '{owner,editor}')
                and (team_id is null or private.in_team(team_id, '{owner,editor}')));
create policy projects_delete on public.projects for delete to authenticated
    using (private.owned_or_team(user_id, team_id, '{owner}'));

create policy clients_read on public.clients for select to authenticated
    using (private.owned_or_team(user_id, team_id));
create policy clients_insert on public.clients for insert to authenticated
    with check (user_id = auth.uid() and (team_id is null or private.in_team(team_id, '{owner,editor}')));
create policy clients_update on public.clients for update to authenticated
    using (private.owned_or_team(user_id, team_id, '{owner,editor}'))
    with check (private.owned_or_team(user_id, team_id, '{owner,editor}')
                and (team_id is null or private.in_team(team_id, '{owner,editor}')));
create policy clients_delete on public.clients for delete to authenticated
    using (private.owned_or_team(user_id, team_id, '{owner}'));

create policy invoice_templates_read on public.invoice_templates for select to authenticated
    using (private.owned_or_team(user_id, team_id));
create policy invoice_templates_insert on public.invoice_templates for insert to authenticated
    with check (user_id = auth.uid() and (team_id is null or private.in_team(team_id, '{owner,editor}')));
create policy invoice_templates_update on public.invoice_templates for update to authenticated
    using (private.owned_or_team(user_id, team_id, '{owner,editor}'))
    with check (private.owned_or_team(user_id, team_id, '{owner,editor}')
                and (team_id is null or private.in_team(team_id, '{owner,editor}')));
create policy invoice_templates_delete on public.invoice_templates for delete to authenticated
    using (private.owned_or_team(user_id, team_id, '{owner}'));

-- An invoice names only a project, client and template that its writer can see.
create policy invoices_read on public.invoices for select to authenticated
    using (private.owned_or_team(user_id, team_id));
create policy invoices_insert on public.invoices for insert to authenticated
    with check (user_id = auth.uid() and (team_id is null or private.in_team(team_id, '{owner,editor}'))
                and (project_id is null or private.project_access(project_id))
                and (client_id is null or private.client_access(client_id))
                and (template_id is null or private.template_access(template_id)));
create policy invoices_update on public.invoices for update to authenticated
    using (private.owned_or_team(user_id, team_id, '{owner,editor}'))
    with check (private.owned_or_team(user_id, team_id, '{owner,editor}')
                and (team_id is null or private.in_team(team_id, '{owner,editor}'))
                and (project_id is null or private.project_access(project_id))
                and (client_id is null or private.client_access(client_id))
                and (template_id is null or private.template_access(template_id)));
create policy invoices_delete on public.invoices for delete to authenticated
    using (private.owned_or_team(user_id, team_id, '{owner}'));

-- Tasks go with their project: its readers read them, its writers change them.
create policy tasks_read on public.tasks for select to authenticated
    using (user_id = auth.uid() or private.project_access(project_id));
create policy tasks_insert on public.tasks for insert to authenticated
    with check (user_id = auth.uid() and private.project_access(project_id, '{owner,editor}'));
create policy tasks_update on public.tasks for update to authenticated
    using (private.project_access(project_id, '{owner,editor}'))
    with check (private.project_access(project_id, '{owner,editor}'));
create policy tasks_delete on public.tasks for delete to authenticated
    using (private.project_access(project_id, '{owner,editor}'));

-- Time entries: read with their project, written by their own user while the project is writable.
create policy time_entries_read on public.time_entries for select to authenticated
    using (user_id = auth.uid() or private.project_access(project_id));
create policy time_entries_insert on public.time_entries for insert to authenticated
    with check (user_id = auth.uid() and private.project_access(project_id, '{owner,editor}')
                and private.task_access(task_id, '{owner,editor}'));
create policy time_entries_update on public.time_entries for update to authenticated
    using (user_id = auth.uid() and private.project_access(project_id, '{owner,editor}'))
    with check (user_id = auth.uid() and private.project_access(project_id, '{owner,editor}')
                and private.task_access(task_id, '{owner,editor}'));
create policy time_entries_delete on public.time_entries for delete to authenticated
    using (user_id = auth.uid() and private.project_access(project_id, '{owner,editor}'));

-- Trips: their user's; a trip on a project is read by the project's readers.
create policy trips_read on public.trips for select to authenticated
    using (user_id = auth.uid() or (project_id is not null and private.project_access(project_id)));
create policy trips_insert on public.trips for insert to authenticated
    with check (user_id = auth.uid()
                and (project_id is null or private.project_access(project_id, '{owner,editor}'))
                and (task_id is null or private.task_access(task_id, '{owner,editor}'))
                and (client_id is null or private.client_access(client_id)));
create policy trips_update on public.trips for update to authenticated
    using (user_id = auth.uid())
    with check (user_id = auth.uid()
                and (project_id is null or private.project_access(project_id, '{owner,editor}'))
                and (task_id is null or private.task_access(task_id, '{owner,editor}'))
                and (client_id is null or private.client_access(client_id)));
create policy trips_delete on public.trips for delete to authenticated using (user_id = auth.uid());

-- The parts of an invoice go with it, and name only rows their writer can see.
create policy invoice_lines_read on public.invoice_lines for select to authenticated
    using (private.invoice_access(invoice_id));
create policy invoice_lines_insert on public.invoice_lines for insert to authenticated
    with check (private.invoice_access(invoice_id, '{owner,editor}')
                and (task_id is null or private.task_access(task_id))
                and (pool_project_id is null or private.project_access(pool_project_id)));
create policy invoice_lines_update on public.invoice_lines for update to authenticated
    using (private.invoice_access(invoice_id, '{owner,editor}'))
    with check (private.invoice_access(invoice_id, '{owner,editor}')
                and (task_id is null or private.task_access(task_id))
                and (pool_project_id is null or private.project_access(pool_project_id)));
create policy invoice_lines_delete on public.invoice_lines for delete to authenticated
    using (private.invoice_access(invoice_id, '{owner,editor}'));

create policy invoice_entries_read on public.invoice_entries for select to authenticated
    using (private.invoice_access(invoice_id));
create policy invoice_entries_insert on public.invoice_entries for insert to authenticated
    with check (private.invoice_access(invoice_id, '{owner,editor}') and private.entry_access(time_entry_id));
create policy invoice_entries_update on public.invoice_entries for update to authenticated
    using (private.invoice_access(invoice_id, '{owner,editor}'))
    with check (private.invoice_access(invoice_id, '{owner,editor}') and private.entry_access(time_entry_id));
create policy invoice_entries_delete on public.invoice_entries for delete to authenticated
    using (private.invoice_access(invoice_id, '{owner,editor}'));

create policy invoice_trips_read on public.invoice_trips for select to authenticated
    using (private.invoice_access(invoice_id));
create policy invoice_trips_insert on public.invoice_trips for insert to authenticated
    with check (private.invoice_access(invoice_id, '{owner,editor}') and private.trip_access(trip_id));
create policy invoice_trips_update on public.invoice_trips for update to authenticated
    using (private.invoice_access(invoice_id, '{owner,editor}'))
    with check (private.invoice_access(invoice_id, '{owner,editor}') and private.trip_access(trip_id));
create policy invoice_trips_delete on public.invoice_trips for delete to authenticated
    using (private.invoice_access(invoice_id, '{owner,editor}'));

-- The time entries on no invoice that is in force, under the entries' own rules.
create view public.unbilled_time_entries with (security_invoker = true) as
select te.* from public.time_entries te where not private.entry_is_billed(te.id);

-- Who may use what: the signed-in role reaches the tables through the rules
-- above; the anon key alone reaches none of them.
revoke all on all tables in schema public from anon, authenticated;
grant select, insert, update, delete on
    public.profiles, public.teams, public.team_members, public.projects, public.tasks,
    public.time_entries, public.clients, public.trips, public.invoice_templates, public.invoices,
    public.invoice_lines, public.invoice_entries, public.invoice_trips
    to authenticated;
grant select, insert, update, delete on public.unbilled_time_entries to authenticated;
grant all on all tables in schema public to service_role;
