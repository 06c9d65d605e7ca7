-- Each account's calls of the AI function in a day (UTC), counted in the
-- database so that every instance of the function shares the count. Only the
-- function, with the service role, counts; no user reads or writes the table.

create table private.ai_usage (
    user_id uuid not null references auth.users(id) on delete cascade,
    day date not null,
    requests bigint not null default 0,
    tokens bigint not null default 0,
    primary key (user_id, day)
);
alter table private.ai_usage enable row level security;
revoke all on private.ai_usage from public, anon, authenticated;

-- Counts one call asking for p_tokens output tokens and answers 0; or, when
-- the call would take the account past the day's allowance, counts nothing
-- and answers the seconds until the next day begins. The row lock makes
-- simultaneous calls of one account count one after another.
create function public.ai_allowance_take(p_user uuid, p_tokens bigint, p_requests_per_day bigint,
                                         p_tokens_per_day bigint)
returns bigint language plpgsql security definer set search_path = '' as $$
declare
    today date := (now() at time zone 'utc')::date;
    counted int;
begin
    if p_user is null or p_tokens is null or p_tokens < 0 then
        raise exception 'an account and the tokens asked are needed' using errcode = '22023';
    end if;
    delete from private.ai_usage where user_id = p_user and day < today;
    insert into private.ai_usage (user_id, day) values (p_user, today) on conflict do nothing;
    update private.ai_usage set requests = requests + 1, tokens = tokens + p_tokens
    where user_id = p_user and day = today
      and requests + 1 <= p_requests_per_day and tokens + p_tokens <= p_tokens_per_day;
    get diagnostics counted = row_count;
    if counted = 1 then
        return 0;
    end if;
    return greatest(1, ceil(extract(epoch from ((today + 1)::timestamp - (now() at time zone 'utc'))))::bigint);
end;
$$;

revoke all on function public.ai_allowance_take(uuid, bigint, bigint, bigint) from public, anon, authenticated;
grant execute on function public.ai_allowance_take(uuid, bigint, bigint, bigint) to service_role;
