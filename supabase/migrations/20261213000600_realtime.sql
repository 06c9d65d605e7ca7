-- The realtime feed carries the changes of the four tables the application
-- follows live; deleted rows are sent whole, so that the feed can tell who
-- may see them.
alter table public.tasks replica identity full;
alter table public.time_entries replica identity full;
alter table public.projects replica identity full;
alter table public.trips replica identity full;

do $$
begin
    if not exists (select 1 from pg_publication where pubname = 'supabase_realtime') then
        create publication supabase_realtime;
    end if;
end;
$$;

alter publication supabase_realtime add table public.tasks, public.time_entries, public.projects, public.trips;
