import { accountDeletion } from "../delete-account/deletion.ts";
import { ada, anonKey, answerOf, assertEquals, authAnswer, type Call, request, startFake } from "./fakes.ts";

const serviceKey = "service-role-key";

// The backend as the service role sees it: Ada's storage folder (with a
// subfolder), one team she owns, and the admin API that deletes her.
function backend(failOn?: string) {
  return startFake((call: Call) => {
    const auth = authAnswer(call);
    if (auth) {
      return auth;
    }
    if (call.headers.get("Authorization") !== `Bearer ${serviceKey}` || call.headers.get("apikey") !== serviceKey) {
      return Response.json({ message: "not the service role" }, { status: 403 });
    }
    if (failOn && call.path.startsWith(failOn)) {
      return Response.json({ message: "down" }, { status: 500 });
    }
    if (call.path === "/storage/v1/object/list/invoice-templates") {
      const prefix = JSON.parse(call.body).prefix;
      const listing: Record<string, unknown[]> = {
        [ada.id]: [{ name: "invoices", id: null }, { name: "template.pdf", id: "o1" }],
        [`${ada.id}/invoices`]: [{ name: "a.pdf", id: "o2" }, { name: "b.pdf", id: "o3" }],
      };
      return Response.json(listing[prefix] ?? []);
    }
    if (call.path.startsWith("/rest/v1/teams")) {
      return Response.json([{ id: "t1" }, { id: "t2" }]);
    }
    return new Response(call.method === "DELETE" ? "" : "{}", { status: 200 });
  });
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
    ], "calls");
  } finally {
    await fake.close();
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
    const fake = backend(failing);
    try {
      const answer = await answerOf(await accountDeletion(settingsFor(fake.url))(request({ confirm: "DELETE" })));
      assertEquals([answer.status, (answer.body as { code: string }).code], [500, "server"], failing);
      assertEquals(serviceCalls(fake.calls).some((call) => call.includes("/auth/v1/admin/users/")), false, failing);
    } finally {
      await fake.close();
    }
  }
});
