-- Runs the shared row-rule cases (tests/rowrules/cases.json, the file named
-- by the psql variable "casefile") against the migrated database, one step after another,
-- each as its user would send it through the row interface: the request's
-- role and claims set, the statement the row interface makes of it, and the
-- rows it returns or the error code it fails with. Prints each failure and
-- then "N passed, N failed".

create schema rowcases;

-- "@name" stands for a user's id or a value saved by an earlier step;
-- "${name}" for the same inside a longer text.
create function rowcases.resolve(value jsonb, names jsonb) returns jsonb language plpgsql as $$
declare
    text_value text;
    name text;
begin
    case jsonb_typeof(value)
    when 'string' then
        if left(value #>> '{}', 1) = '@' then
            if not names ? substr(value #>> '{}', 2) then
                raise exception 'unknown name %', value;
            end if;
            return names -> substr(value #>> '{}', 2);
        end if;
        text_value := value #>> '{}';
        for name in select m[1] from regexp_matches(text_value, '\$\{([A-Za-z0-9_]+)\}', 'g') as m loop
            if not names ? name then
                raise exception 'unknown name %', name;
            end if;
            text_value := replace(text_value, '${' || name || '}', names ->> name);
        end loop;
        return to_jsonb(text_value);
    when 'object' then
        return (select coalesce(jsonb_object_agg(k, rowcases.resolve(v, names)), '{}')
                from jsonb_each(value) as e(k, v));
    when 'array' then
        return (select coalesce(jsonb_agg(rowcases.resolve(v, names) order by i), '[]')
                from jsonb_array_elements(value) with ordinality as a(v, i));
    else
        return value;
    end case;
end;
$$;

-- The filters of a step: each column equals its value, or is null.
create function rowcases.condition(filters jsonb) returns text language sql as $$
    select coalesce(string_agg(case when jsonb_typeof(v) = 'null' then format('%I is null', k)
                                    else format('to_jsonb(%I) = %L::jsonb', k, v::text) end, ' and '),
                    'true')
    from jsonb_each(coalesce(filters, '{}')) as f(k, v)
$$;

-- The statement of a step, and the JSON it is given as $1.
create function rowcases.statement(step jsonb, out sql text, out argument jsonb) language plpgsql as $$
declare
    target text;
    columns text;
    typed text;
    function_oid oid;
begin
    if step ? 'select' then
        sql := format('select coalesce(jsonb_agg(to_jsonb(t)), ''[]'') from (select * from public.%I where %s) t',
                      step ->> 'select', rowcases.condition(step -> 'where'));
    elsif step ? 'insert' then
        target := step ->> 'insert';
        argument := case when jsonb_typeof(step -> 'row') = 'array' then step -> 'row'
                         else jsonb_build_array(step -> 'row') end;
        select string_agg(format('%I', k), ', ') into columns from jsonb_object_keys(argument -> 0) as k;
        sql := format('with written as (insert into public.%I (%s) select %s from '
                      'jsonb_populate_recordset(null::public.%I, $1) returning *) '
                      'select coalesce(jsonb_agg(to_jsonb(written)), ''[]'') from written',
                      target, columns, columns, target);
    elsif step ? 'update' then
        target := step ->> 'update';
        argument := step -> 'set';
        select string_agg(format('%I', k), ', ') into columns from jsonb_object_keys(argument) as k;
        sql := format('with written as (update public.%I set (%s) = (select %s from '
                      'jsonb_populate_record(null::public.%I, $1)) where %s returning *) '
                      'select coalesce(jsonb_agg(to_jsonb(written)), ''[]'') from written',
                      target, columns, columns, target, rowcases.condition(step -> 'where'));
    elsif step ? 'delete' then
        sql := format('with written as (delete from public.%I where %s returning *) '
                      'select coalesce(jsonb_agg(to_jsonb(written)), ''[]'') from written',
                      step ->> 'delete', rowcases.condition(step -> 'where'));
    elsif step ? 'call' then
        argument := coalesce(step -> 'args', '{}');
        select p.oid into strict function_oid from pg_proc p
        where p.pronamespace = 'public'::regnamespace and p.proname = step ->> 'call';
        select string_agg(format('%I %s', a.name, format_type(a.type, null)), ', '),
               string_agg(format('%I => x.%I', a.name, a.name), ', ')
        into typed, columns
        from pg_proc p, unnest(p.proargnames, p.proargtypes::oid[]) as a(name, type)
        where p.oid = function_oid and argument ? a.name;
        sql := format('select to_jsonb(public.%I(%s)) from jsonb_to_record($1) as x(%s)',
                      step ->> 'call', coalesce(columns, ''), coalesce(typed, 'unused text'));
        if (select prorettype = 'void'::regtype from pg_proc where oid = function_oid) then
            sql := format('select ''null''::jsonb from (select public.%I(%s) from jsonb_to_record($1) as x(%s)) v',
                          step ->> 'call', coalesce(columns, ''), coalesce(typed, 'unused text'));
        end if;
    else
        raise exception 'step without an action: %', step;
    end if;
end;
$$;

create function rowcases.run(cases jsonb) returns setof text language plpgsql as $$
declare
    names jsonb := '{}';
    user_name text;
    step jsonb;
    prepared record;
    got jsonb;
    failure_code text;
    failure_message text;
    expected text;
    outcome text;
    passed integer := 0;
    failed integer := 0;
begin
    for user_name in select jsonb_array_elements_text(cases -> 'users') loop
        insert into auth.users (email) values (user_name || '@example.com')
        returning jsonb_build_object(user_name, id) || names into names;
    end loop;

    for step in select jsonb_array_elements(cases -> 'steps') loop
        step := rowcases.resolve(step - 'case' - 'as' - 'save', names)
                || jsonb_build_object('case', step -> 'case', 'as', step -> 'as', 'save', step -> 'save');
        prepared := rowcases.statement(step);
        got := null;
        failure_code := null;
        begin
            if step ->> 'as' = 'anon' then
                perform set_config('request.jwt.claims', '{"role": "anon"}', true);
                set local role anon;
            else
                perform set_config('request.jwt.claims',
                                   jsonb_build_object('sub', names ->> (step ->> 'as'), 'role', 'authenticated',
                                                      'email', (step ->> 'as') || '@example.com')::text,
                                   true);
                set local role authenticated;
            end if;
            execute prepared.sql into got using prepared.argument;
            reset role;
        exception when others then
            get stacked diagnostics failure_code = returned_sqlstate, failure_message = message_text;
        end;

        if failure_code is not null then
            outcome := format('error %s (%s)', failure_code, failure_message);
        elsif step ? 'call' then
            outcome := format('result %s', got);
        else
            outcome := format('%s rows %s', jsonb_array_length(got), got);
        end if;
        if step ? 'error' then
            expected := format('error %s', step ->> 'error');
            if failure_code = step ->> 'error' then
                expected := null;
            end if;
        elsif failure_code is not null then
            expected := 'no error';
        elsif step ? 'pattern' then
            expected := format('a result matching %s', step ->> 'pattern');
            if got #>> '{}' ~ (step ->> 'pattern') then
                expected := null;
            end if;
        elsif step ? 'result' then
            expected := format('result %s', step -> 'result');
            if (jsonb_typeof(step -> 'result') = 'object' and got @> (step -> 'result')) or got = step -> 'result' then
                expected := null;
            end if;
        else
            expected := format('%s rows', step ->> 'rows');
            if step ? 'first' then
                expected := expected || format(', the first holding %s', step -> 'first');
            end if;
            if jsonb_array_length(got) = (step ->> 'rows')::integer
               and (not step ? 'first' or got -> 0 @> (step -> 'first')) then
                expected := null;
            end if;
        end if;

        if expected is null then
            passed := passed + 1;
            if jsonb_typeof(step -> 'save') = 'string' then
                names := names || jsonb_build_object(step ->> 'save',
                                                     case when step ? 'call' then got else got -> 0 -> 'id' end);
            end if;
        else
            failed := failed + 1;
            return next format('FAIL %s (as %s): expected %s, got %s', step ->> 'case', step ->> 'as', expected, outcome);
        end if;
    end loop;
    return next format('%s passed, %s failed', passed, failed);
end;
$$;

\set cases `cat :'casefile'`
select line from rowcases.run(:'cases'::jsonb) as line;
