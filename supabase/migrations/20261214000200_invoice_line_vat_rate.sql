-- The VAT percent each invoice line was taxed at (21 for 21 %), so that an
-- invoice with more than one rate can be printed again with its VAT groups.
-- Lines saved before have none.
alter table public.invoice_lines add column vat_rate double precision;
