-- Deleting a row finds the rows that refer to it through an index on the
-- referring column: without one, each deletion of an account, project, task,
-- client, template or team read the whole referring table.

create index teams_owner_id_idx on public.teams (owner_id);
create index team_members_invited_by_idx on private.team_members (invited_by);
create index team_invitation_declines_inviter_id_idx on private.team_invitation_declines (inviter_id);
create index time_entries_logged_by_user_id_idx on public.time_entries (logged_by_user_id);
create index trips_task_id_idx on public.trips (task_id);
create index trips_client_id_idx on public.trips (client_id);
create index invoice_templates_team_id_idx on public.invoice_templates (team_id);
create index invoices_project_id_idx on public.invoices (project_id);
create index invoices_template_id_idx on public.invoices (template_id);
create index invoices_client_id_idx on public.invoices (client_id);
create index invoice_lines_task_id_idx on public.invoice_lines (task_id);
create index invoice_lines_pool_project_id_idx on public.invoice_lines (pool_project_id);
