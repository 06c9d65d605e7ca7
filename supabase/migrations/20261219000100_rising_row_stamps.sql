-- An update stamped the row with now(), the start of its transaction: a
-- transaction that began before another one wrote the row, and wrote it after
-- that one committed, stamped it earlier than the version clients already
-- held, and so did a clock set back. A row's stamp now only rises: the moment
-- of the update itself, and at least a microsecond past the stamp it had.
create or replace function private.stamp_updated_at()
returns trigger language plpgsql as $$
begin
    new.updated_at := greatest(clock_timestamp(), old.updated_at + interval '1 microsecond');
    return new;
end;
$$;
