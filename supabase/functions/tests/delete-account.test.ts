import { accountDeletion } from "../delete-account/deletion.ts";
import { ada, anonKey, answerOf, assertEquals, authAnswer, type Call, request, startFake } from "./fakes.ts";

const serviceKey = "service-role-key";

// The backend as the service role sees it: Ada's stored objects (below her
// folder, one in a subfolder), two teams she owns, and the admin API that
// deletes her. `fails` makes a call of the service role fail; `meanwhile`
// acts as Ada's other device at the moment of a call.
function backend(options: {
  fails?: (call: Call, userDeleted: boolean) => boolean;
  meanwhile?: (call: Call, stored: Set<string>) => void;
} = {}) {
  const stored = new Set([`${ada.id}/template.pdf`, `${ada.id}/invoices/a.pdf`, `${ada.id}/invoices/b.pdf`]);
  let userDeleted = false;
  const fake = startFake((call: Call) => {
    const auth = authAnswer(call);
    if (auth) {
      return auth;
    }
    if (call.headers.get("Authorization") !== `Bearer ${serviceKey}` || call.headers.get("apikey") !== serviceKey) {
      return Response.json({ message: "not the service role" }, { status: 403 });
    }
    if (options.fails?.(call, userDeleted)) {
      return Response.json({ message: "down" }, { status: 500 });
    }
    options.meanwhile?.(call, stored);
    if (call.path === "/storage/v1/object/list/invoice-templates") {
      return Response.json(listing(stored, JSON.parse(call.body).prefix));
    }
    if (call.method === "DELETE" && call.path === "/storage/v1/object/invoice-templates") {
      const removed = JSON.parse(call.body).prefixes.filter((name: string) => stored.delete(name));
      return Response.json(removed.map((name: string) => ({ name })));
    }
    if (call.path.startsWith("/rest/v1/teams")) {
      return Response.json([{ id: "t1" }, { id: "t2" }]);
    }
    if (call.method === "DELETE" && call.path === `/auth/v1/admin/users/${ada.id}`) {
      userDeleted = true;
    }
    return new Response(call.method === "DELETE" ? "" : "{}", { status: 200 });
  });
  return { ...fake, stored, userDeleted: () => userDeleted };
}

// The storage's listing of one folder: its objects, and its folders without an id.
function listing(stored: Set<string>, folder: string): { name: string; id: string | null }[] {
  const entries = new Map<string, string | null>();
  for (const name of stored) {
    if (name.startsWith(`${folder}/`)) {
      const [first, ...rest] = name.slice(folder.length + 1).split("/");
      entries.set(first, rest.length > 0 ? null : `id-of-${name}`);
    }
  }
  return [...entries.keys()].sort().map((name) => ({ name, id: entries.get(name)! }));
}

function settingsFor(url: string) {
  const values: Record<string, string> = {
    SUPABASE_URL: url,
    SUPABASE_ANON_KEY: anonKey,
    SUPABASE_SERVICE_ROLE_KEY: serviceKey,
  };
  return (name: string) => values[name];
}

function serviceCalls(calls: Call[]): string[] {
  return calls.filter((call) => call.path !== "/auth/v1/user").map((call) =>
    `${call.method} ${decodeURIComponent(call.path)}${call.method === "DELETE" && call.body ? ` ${call.body}` : ""}`
  );
}

Deno.test("a confirmed deletion removes the user's objects, owned team projects and the user", async () => {
  const fake = backend();
  try {
    const answer = await answerOf(await accountDeletion(settingsFor(fake.url))(request({ confirm: "DELETE" })));
    assertEquals(answer, { status: 200, body: { ok: true } }, "answer");
    assertEquals(serviceCalls(fake.calls), [
      "POST /storage/v1/object/list/invoice-templates",
      "POST /storage/v1/object/list/invoice-templates",
      `DELETE /storage/v1/object/invoice-templates {"prefixes":["${ada.id}/invoices/a.pdf","${ada.id}/invoices/b.pdf","${ada.id}/template.pdf"]}`,
      `GET /rest/v1/teams?select=id&owner_id=eq.${ada.id}`,
      "DELETE /rest/v1/projects?team_id=in.(t1,t2)",
      `DELETE /auth/v1/admin/users/${ada.id}`,
      "POST /storage/v1/object/list/invoice-templates",
    ], "calls");
    assertEquals([...fake.stored], [], "objects left");
  } finally {
    await fake.close();
  }
});

Deno.test("what the user's other device stores while the account is deleted goes with it", async () => {
  const moments = [
    ["while the owned teams' projects go", "/rest/v1/projects"],
    ["as the user goes", "/auth/v1/admin/users/"],
  ];
  for (const [name, moment] of moments) {
    const fake = backend({
      meanwhile: (call, stored) => {
        if (call.path.startsWith(moment)) {
          stored.add(`${ada.id}/invoices/late.pdf`);
        }
      },
    });
    try {
      const answer = await answerOf(await accountDeletion(settingsFor(fake.url))(request({ confirm: "DELETE" })));
      assertEquals(answer, { status: 200, body: { ok: true } }, name);
      assertEquals([fake.userDeleted(), [...fake.stored]], [true, []], `${name}: the user and objects left`);
    } finally {
      await fake.close();
    }
  }
});

Deno.test("without the confirmation word or a signed-in user nothing is deleted", async () => {
  const cases: [string, Request, number, string][] = [
    ["no body word", request({}), 400, "bad_request"],
    ["another word", request({ confirm: "delete" }), 400, "bad_request"],
    ["not a text", request({ confirm: true }), 400, "bad_request"],
    ["no token", request({ confirm: "DELETE" }, null), 401, "unauthorized"],
    ["a stranger's token", request({ confirm: "DELETE" }, "token-of-someone"), 401, "unauthorized"],
  ];
  for (const [name, sent, status, code] of cases) {
    const fake = backend();
    try {
      const answer = await answerOf(await accountDeletion(settingsFor(fake.url))(sent));
      assertEquals([answer.status, (answer.body as { code: string }).code], [status, code], name);
      assertEquals(serviceCalls(fake.calls), [], `${name}: calls`);
    } finally {
      await fake.close();
    }
  }
});

Deno.test("a failing step stops before the user is deleted", async () => {
  for (const failing of ["/storage/v1/object/list", "/rest/v1/projects"]) {
    const fake = backend({ fails: (call) => call.path.startsWith(failing) });
    try {
      const answer = await answerOf(await accountDeletion(settingsFor(fake.url))(request({ confirm: "DELETE" })));
      assertEquals([answer.status, (answer.body as { code: string }).code], [500, "server"], failing);
      assertEquals(fake.userDeleted(), false, failing);
    } finally {
      await fake.close();
    }
  }
});

// Once the user is gone the account cannot ask again, so the answer says it is gone.
Deno.test("a storage that fails once the user is deleted leaves the answer that the account is deleted", async () => {
  const fake = backend({ fails: (call, userDeleted) => userDeleted && call.path.startsWith("/storage/") });
  try {
    const answer = await answerOf(await accountDeletion(settingsFor(fake.url))(request({ confirm: "DELETE" })));
    assertEquals(answer, { status: 200, body: { ok: true } }, "answer");
    assertEquals(fake.userDeleted(), true, "the user is deleted");
  } finally {
    await fake.close();
  }
});
