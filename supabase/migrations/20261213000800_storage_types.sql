-- The bucket takes PDFs and pictures only: a page or a drawing (SVG) served
-- through a signed link could run script on the storage address.
update storage.buckets
set allowed_mime_types = array['application/pdf', 'image/png', 'image/jpeg', 'image/gif', 'image/webp']
where id = 'invoice-templates';
