-- A signed-in token stays valid for up to an hour after its account is
-- deleted, and the storage rules asked only whether the folder was the
-- token's: an upload made with it after the deletion outlived the account.
-- Storing now also takes an account that still exists.
create function private.account_exists()
returns boolean language sql stable security definer set search_path = '' as $$
    select exists (select 1 from auth.users u where u.id = auth.uid())
$$;

revoke all on function private.account_exists() from public;
grant execute on function private.account_exists() to authenticated;

drop policy invoice_templates_own_folder_insert on storage.objects;
drop policy invoice_templates_own_folder_update on storage.objects;
create policy invoice_templates_own_folder_insert on storage.objects for insert to authenticated
    with check (bucket_id = 'invoice-templates' and (storage.foldername(name))[1] = auth.uid()::text
                and private.account_exists());
create policy invoice_templates_own_folder_update on storage.objects for update to authenticated
    using (bucket_id = 'invoice-templates' and (storage.foldername(name))[1] = auth.uid()::text)
    with check (bucket_id = 'invoice-templates' and (storage.foldername(name))[1] = auth.uid()::text
                and private.account_exists());
