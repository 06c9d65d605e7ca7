import { serveFunction } from "../_shared/http.ts";
import { anonKey, answerOf, assertEquals, authAnswer, type Call, request, startFake } from "./fakes.ts";

function settingsFor(url: string) {
  const values: Record<string, string> = { SUPABASE_URL: url, SUPABASE_ANON_KEY: anonKey };
  return (name: string) => values[name];
}

// The application tells a refused session (401: sign in again) from a
// service that is down (try again later), so only a refusal is a 401.
Deno.test("a token the auth service refuses is a 401, an auth service that fails is a 503", async () => {
  const cases: [string, (call: Call) => Response, number, string][] = [
    [
      "refused",
      () => Response.json({ code: 401, error_code: "bad_jwt", msg: "invalid JWT" }, { status: 401 }),
      401,
      "unauthorized",
    ],
    [
      "session gone",
      () => Response.json({ code: 403, error_code: "session_not_found" }, { status: 403 }),
      401,
      "unauthorized",
    ],
    [
      "user gone",
      () => Response.json({ code: 404, error_code: "user_not_found" }, { status: 404 }),
      401,
      "unauthorized",
    ],
    ["internal error", () => Response.json({ message: "down" }, { status: 500 }), 503, "server"],
    ["unavailable", () => new Response("upstream connect error", { status: 503 }), 503, "server"],
    ["gateway", () => new Response("<html>bad gateway</html>", { status: 502 }), 503, "server"],
    [
      "rate limited",
      () => Response.json({ code: 429, error_code: "over_request_rate_limit" }, { status: 429 }),
      503,
      "server",
    ],
    ["no user in its answer", () => new Response("<html>maintenance</html>", { status: 200 }), 503, "server"],
  ];
  for (const [name, auth, status, code] of cases) {
    const fake = startFake(auth);
    let ran = false;
    try {
      const serve = serveFunction(settingsFor(fake.url), () => {
        ran = true;
        return Promise.resolve(Response.json({ ok: true }));
      });
      const answer = await answerOf(await serve(request({})));
      assertEquals([answer.status, (answer.body as { code: string }).code], [status, code], name);
      assertEquals(ran, false, `${name}: the function ran`);
    } finally {
      await fake.close();
    }
  }

  const fake = startFake((call) => authAnswer(call) ?? new Response(null, { status: 404 }));
  try {
    const serve = serveFunction(settingsFor(fake.url), (caller) => Promise.resolve(Response.json(caller)));
    assertEquals((await answerOf(await serve(request({})))).status, 200, "a signed-in user");
  } finally {
    await fake.close();
  }
});

Deno.test("an auth service that does not answer in time is a 503", async () => {
  let answer = (_: Response) => {};
  const fake = startFake(() => new Promise<Response>((resolve) => answer = resolve));
  try {
    const values: Record<string, string> = {
      SUPABASE_URL: fake.url,
      SUPABASE_ANON_KEY: anonKey,
      AUTH_TIMEOUT_MS: "200",
    };
    let ran = false;
    const serve = serveFunction((name) => values[name], () => {
      ran = true;
      return Promise.resolve(Response.json({ ok: true }));
    });
    const answered = await answerOf(await serve(request({})));
    assertEquals(
      [answered.status, (answered.body as { code: string }).code],
      [503, "server"],
      "a stalled auth service",
    );
    assertEquals(ran, false, "the function ran");
  } finally {
    answer(new Response(null, { status: 500 }));
    await fake.close();
  }
});
