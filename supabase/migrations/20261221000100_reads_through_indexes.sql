-- The rules that pick a table's rows (those a user reads, and those an update
-- or delete reaches) allow what they allowed, but work out the caller's teams,
-- projects and invoices once per statement, as lists that the planner matches
-- against the tables' indexes, in place of a check called for every row of the
-- table: so a read costs what its reader may see, not what every account holds.
-- The checks of a written row (with check) stay as they were: they run on the
-- rows written only.

-- The indexes of teams' owners and templates' teams that these lists meet are
-- those of every reference (20261220000100_indexed_references.sql).

-- Each list is short (an account's own, or its few teams'): the row counts
-- given to the planner make it look each one up by index. They are PL/pgSQL,
-- whose plans a connection keeps, where a SQL function is planned again by
-- every statement that calls it.

-- The teams the caller owns or holds an accepted membership in with one of
-- the roles (any role when roles is null): the teams where in_team holds.
create function private.accessible_team_ids(roles text[] default null)
returns setof uuid language plpgsql stable security definer set search_path = '' rows 5 as $$
begin
    return query
        select t.id from public.teams t where t.owner_id = auth.uid()
        union
        select m.team_id from private.team_members m
        where m.user_id = auth.uid() and m.accepted_at is not null and (roles is null or m.role = any (roles));
end;
$$;

-- The teams the caller has been invited to, accepted or not: where invited_to holds.
create function private.invited_team_ids()
returns setof uuid language plpgsql stable security definer set search_path = '' rows 5 as $$
begin
    return query
        select m.team_id from private.team_members m where m.user_id = auth.uid();
end;
$$;

-- The projects where project_access holds: the caller's own, and those of
-- the teams above.
create function private.accessible_project_ids(roles text[] default null)
returns setof uuid language plpgsql stable security definer set search_path = '' rows 50 as $$
begin
    return query
        select p.id from public.projects p where p.user_id = auth.uid()
        union
        select p.id from public.projects p where p.team_id in (select private.accessible_team_ids(roles));
end;
$$;

-- The invoices where invoice_access holds.
create function private.accessible_invoice_ids(roles text[] default null)
returns setof uuid language plpgsql stable security definer set search_path = '' rows 50 as $$
begin
    return query
        select i.id from public.invoices i where i.user_id = auth.uid()
        union
        select i.id from public.invoices i where i.team_id in (select private.accessible_team_ids(roles));
end;
$$;

revoke all on function private.accessible_team_ids(text[]), private.invited_team_ids(),
    private.accessible_project_ids(text[]), private.accessible_invoice_ids(text[]) from public;
grant execute on function private.accessible_team_ids(text[]), private.invited_team_ids(),
    private.accessible_project_ids(text[]), private.accessible_invoice_ids(text[]) to authenticated;

alter policy teams_read on public.teams
    using (owner_id = (select auth.uid()) or id = any (array(select private.invited_team_ids())));
alter policy teams_update on public.teams
    using (id = any (array(select private.accessible_team_ids('{owner}'))));
alter policy teams_delete on public.teams
    using (id = any (array(select private.accessible_team_ids('{owner}'))));

alter policy team_members_read on private.team_members
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids())));
alter policy team_members_update on private.team_members
    using (user_id = (select auth.uid())
           or team_id = any (array(select private.accessible_team_ids('{owner}')))
           or (team_id = any (array(select private.accessible_team_ids('{editor}'))) and role in ('editor', 'viewer')));
alter policy team_members_delete on private.team_members
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids('{owner}'))));

alter policy projects_read on public.projects
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids())));
alter policy projects_update on public.projects
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids('{owner,editor}'))));
alter policy projects_delete on public.projects
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids('{owner}'))));

alter policy clients_read on public.clients
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids())));
alter policy clients_update on public.clients
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids('{owner,editor}'))));
alter policy clients_delete on public.clients
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids('{owner}'))));

alter policy invoice_templates_read on public.invoice_templates
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids())));
alter policy invoice_templates_update on public.invoice_templates
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids('{owner,editor}'))));
alter policy invoice_templates_delete on public.invoice_templates
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids('{owner}'))));

alter policy invoices_read on public.invoices
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids())));
alter policy invoices_update on public.invoices
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids('{owner,editor}'))));
alter policy invoices_delete on public.invoices
    using (user_id = (select auth.uid()) or team_id = any (array(select private.accessible_team_ids('{owner}'))));

alter policy tasks_read on public.tasks
    using (user_id = (select auth.uid()) or project_id = any (array(select private.accessible_project_ids())));
alter policy tasks_update on public.tasks
    using (project_id = any (array(select private.accessible_project_ids('{owner,editor}'))));
alter policy tasks_delete on public.tasks
    using (project_id = any (array(select private.accessible_project_ids('{owner,editor}'))));

alter policy time_entries_read on public.time_entries
    using (user_id = (select auth.uid()) or project_id = any (array(select private.accessible_project_ids())));
alter policy time_entries_update on public.time_entries
    using (user_id = (select auth.uid())
           and project_id = any (array(select private.accessible_project_ids('{owner,editor}'))));
alter policy time_entries_delete on public.time_entries
    using (user_id = (select auth.uid())
           and project_id = any (array(select private.accessible_project_ids('{owner,editor}'))));

alter policy trips_read on public.trips
    using (user_id = (select auth.uid()) or project_id = any (array(select private.accessible_project_ids())));

alter policy invoice_lines_read on public.invoice_lines
    using (invoice_id = any (array(select private.accessible_invoice_ids())));
alter policy invoice_lines_update on public.invoice_lines
    using (invoice_id = any (array(select private.accessible_invoice_ids('{owner,editor}'))));
alter policy invoice_lines_delete on public.invoice_lines
    using (invoice_id = any (array(select private.accessible_invoice_ids('{owner,editor}'))));

alter policy invoice_entries_read on public.invoice_entries
    using (invoice_id = any (array(select private.accessible_invoice_ids())));
alter policy invoice_entries_update on public.invoice_entries
    using (invoice_id = any (array(select private.accessible_invoice_ids('{owner,editor}'))));
alter policy invoice_entries_delete on public.invoice_entries
    using (invoice_id = any (array(select private.accessible_invoice_ids('{owner,editor}'))));

alter policy invoice_trips_read on public.invoice_trips
    using (invoice_id = any (array(select private.accessible_invoice_ids())));
alter policy invoice_trips_update on public.invoice_trips
    using (invoice_id = any (array(select private.accessible_invoice_ids('{owner,editor}'))));
alter policy invoice_trips_delete on public.invoice_trips
    using (invoice_id = any (array(select private.accessible_invoice_ids('{owner,editor}'))));
