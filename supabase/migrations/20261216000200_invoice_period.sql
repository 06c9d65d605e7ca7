-- The period an invoice bills, its first and last day, so that a PDF made
-- again prints the period the first one printed. Invoices saved before have
-- none.
alter table public.invoices add column period_from date;
alter table public.invoices add column period_to date;
