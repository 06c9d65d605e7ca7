-- Whether an invoice bills the one-off parts of a line's billing unit (its
-- fixed or per-unit price, minimum charge, call-out fee, materials and fixed
-- discount). A follow-up invoice bills time alone; once the invoice that
-- billed the unit whole is void, the client bills those parts again. Lines
-- saved before, and travel lines, have none.
alter table public.invoice_lines add column one_offs boolean;
