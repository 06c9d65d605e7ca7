-- The private bucket of uploaded template PDFs and invoice PDFs. Each user
-- stores and reads objects only in the folder named after their user id
-- ("<user id>/invoices/<invoice id>.pdf").
insert into storage.buckets (id, name, public, file_size_limit)
values ('invoice-templates', 'invoice-templates', false, 52428800)
on conflict (id) do nothing;

create policy invoice_templates_own_folder_read on storage.objects for select to authenticated
    using (bucket_id = 'invoice-templates' and (storage.foldername(name))[1] = auth.uid()::text);
create policy invoice_templates_own_folder_insert on storage.objects for insert to authenticated
    with check (bucket_id = 'invoice-templates' and (storage.foldername(name))[1] = auth.uid()::text);
create policy invoice_templates_own_folder_update on storage.objects for update to authenticated
    using (bucket_id = 'invoice-templates' and (storage.foldername(name))[1] = auth.uid()::text)
    with check (bucket_id = 'invoice-templates' and (storage.foldername(name))[1] = auth.uid()::text);
create policy invoice_templates_own_folder_delete on storage.objects for delete to authenticated
    using (bucket_id = 'invoice-templates' and (storage.foldername(name))[1] = auth.uid()::text);
