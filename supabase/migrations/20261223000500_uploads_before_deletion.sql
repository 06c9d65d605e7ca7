-- An upload that passed the storage rule while its account still existed,
-- and committed after the account's deletion had swept the account's folder,
-- outlived the account. The rule now holds the account's row until the
-- upload's transaction ends: a deletion waits for the uploads under way, and
-- its last sweep of the folder finds what they stored.
create or replace function private.account_exists()
returns boolean language plpgsql volatile security definer set search_path = '' as $$
begin
    perform 1 from auth.users u where u.id = auth.uid() for key share;
    return found;
end;
$$;
