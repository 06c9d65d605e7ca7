import { companySearch } from "../company-search/search.ts";
import { anonKey, answerOf, assertEquals, authAnswer, type Call, request, startFake } from "./fakes.ts";

const studio = {
  osm_type: "node",
  osm_id: 42,
  lat: "52.0907",
  lon: "5.1214",
  name: "Studio Noord",
  display_name: "Studio Noord, Oudegracht 12, 3511 AB Utrecht",
  address: { road: "Oudegracht", house_number: "12", postcode: "3511 AB", city: "Utrecht" },
  extratags: { website: "https://studio.example", "contact:phone": "+31 30 123 4567", "ref:kvk": "12345678" },
  namedetails: { name: "Studio Noord" },
};
const neighbour = {
  osm_type: "way",
  osm_id: 7,
  lat: "52.0908",
  lon: "5.1215",
  display_name: "Oudegracht 14, 3511 AB Utrecht",
  address: { road: "Oudegracht", house_number: "14", postcode: "3511 AB", town: "Utrecht" },
};
const studioPlace = {
  name: "Studio Noord",
  kvk: "12345678",
  kvkSource: "osm",
  street: "Oudegracht",
  number: "12",
  postcode: "3511 AB",
  city: "Utrecht",
  address: "Studio Noord, Oudegracht 12, 3511 AB Utrecht",
  lat: 52.0907,
  lng: 5.1214,
  osm: "N42",
  website: "https://studio.example",
  phone: "+31 30 123 4567",
};

// The backend's auth service and the map search in one fake.
function backend(search: (call: Call) => Response) {
  return startFake((call) => authAnswer(call) ?? search(call));
}

// The map service's gate opens at once unless a test asks for its interval.
function settingsFor(url: string, more: Record<string, string> = {}) {
  const values: Record<string, string> = {
    SUPABASE_URL: url,
    SUPABASE_ANON_KEY: anonKey,
    NOMINATIM_URL: url,
    COMPANY_SEARCH_INTERVAL_MS: "0",
    ...more,
  };
  return (name: string) => values[name];
}

function searchCalls(calls: Call[]): URLSearchParams[] {
  return calls.filter((call) => !call.path.startsWith("/auth/")).map((call) =>
    new URL(call.path, "http://x").searchParams
  );
}

Deno.test("searches answer the map search's places as results", async () => {
  const fake = backend(() => Response.json([studio, neighbour]));
  try {
    const search = companySearch(settingsFor(fake.url));
    const { status, body } = await answerOf(
      await search(request({ kind: "company", q: " Studio Noord ", limit: 12, explicit: true })),
    );
    assertEquals(status, 200, "status");
    assertEquals((body as { source: string }).source, "osm", "source");
    assertEquals((body as { results: unknown[] }).results, [studioPlace, {
      address: "Oudegracht 14, 3511 AB Utrecht",
      street: "Oudegracht",
      number: "14",
      postcode: "3511 AB",
      city: "Utrecht",
      osm: "W7",
      lat: 52.0908,
      lng: 5.1215,
    }], "results");
    const [query] = searchCalls(fake.calls);
    assertEquals(
      [query.get("q"), query.get("limit"), query.get("countrycodes")],
      ["Studio Noord", "12", "nl"],
      "query",
    );
  } finally {
    await fake.close();
  }
});

Deno.test("a postcode and house number keep only the places at that address", async () => {
  const fake = backend(() => Response.json([neighbour, studio]));
  try {
    const search = companySearch(settingsFor(fake.url));
    const { body } = await answerOf(await search(request({ kind: "at_address", postcode: "3511ab", number: "12" })));
    assertEquals((body as { results: unknown[] }).results, [studioPlace], "results");
    assertEquals(searchCalls(fake.calls)[0].get("q"), "3511AB 12", "query");
  } finally {
    await fake.close();
  }
});

Deno.test("details use the lookup the application passes on, or look the place up", async () => {
  const fake = backend(() => Response.json([studio]));
  try {
    const search = companySearch(settingsFor(fake.url));
    const given = await answerOf(await search(request({ kind: "details", osm: "N42", nominatim: [studio] })));
    assertEquals(given.body, { result: studioPlace }, "with the application's lookup");
    assertEquals(searchCalls(fake.calls).length, 0, "no lookup of its own");

    const looked = await answerOf(await search(request({ kind: "details", osm: "N42" })));
    assertEquals(looked.body, { result: studioPlace }, "looked up");
    assertEquals(searchCalls(fake.calls)[0].get("osm_ids"), "N42", "the lookup");
  } finally {
    await fake.close();
  }
});

Deno.test("bad requests are refused before any search", async () => {
  const bodies: [string, unknown, number, string][] = [
    ["unknown kind", { kind: "person", q: "x" }, 400, "bad_request"],
    ["empty query", { kind: "company", q: "  " }, 400, "bad_request"],
    ["query too long", { kind: "address", q: "x".repeat(201) }, 400, "bad_request"],
    ["limit too large", { kind: "company", q: "x", limit: 51 }, 400, "bad_request"],
    ["explicit not a truth value", { kind: "company", q: "x", explicit: "yes" }, 400, "bad_request"],
    ["bad postcode", { kind: "at_address", postcode: "35111AB", number: "12" }, 400, "bad_request"],
    ["bad addition", { kind: "at_address", postcode: "3511AB", number: "12", addition: "a-b" }, 400, "bad_request"],
    ["bad object id", { kind: "details", osm: "N 42" }, 400, "bad_request"],
    ["nominatim not a list", { kind: "details", osm: "N42", nominatim: {} }, 400, "bad_request"],
  ];
  for (const [name, body, status, code] of bodies) {
    const fake = backend(() => Response.json([]));
    try {
      const answer = await answerOf(await companySearch(settingsFor(fake.url))(request(body)));
      assertEquals([answer.status, (answer.body as { code: string }).code], [status, code], name);
      assertEquals(searchCalls(fake.calls).length, 0, `${name}: searched`);
    } finally {
      await fake.close();
    }
  }
  const fake = backend(() => Response.json([]));
  try {
    const refused = await answerOf(
      await companySearch(settingsFor(fake.url))(request({ kind: "company", q: "x" }, "stolen")),
    );
    assertEquals([refused.status, (refused.body as { code: string }).code], [401, "unauthorized"], "bad token");
  } finally {
    await fake.close();
  }
});

Deno.test("a failing data source is a 502 with its code", async () => {
  for (const failing of [() => new Response("busy", { status: 503 }), () => new Response("<html>")]) {
    const fake = backend(failing);
    try {
      const answer = await answerOf(await companySearch(settingsFor(fake.url))(request({ kind: "company", q: "x" })));
      assertEquals([answer.status, (answer.body as { code: string }).code], [502, "upstream"], "answer");
    } finally {
      await fake.close();
    }
  }
});

Deno.test("the same search, at once or again, asks the map service once", async () => {
  const fake = backend(() => Response.json([studio]));
  try {
    const search = companySearch(settingsFor(fake.url));
    const body = { kind: "company", q: "Studio Noord", limit: 12, explicit: true };
    const answers = await Promise.all(Array.from({ length: 20 }, () => search(request(body))));
    answers.push(await search(request(body)));
    for (const response of answers) {
      assertEquals(await answerOf(response), { status: 200, body: { source: "osm", results: [studioPlace] } });
    }
    assertEquals(searchCalls(fake.calls).length, 1, "searches of the same query");
    await (await search(request({ ...body, q: "Studio Zuid" }))).body?.cancel();
    assertEquals(searchCalls(fake.calls).length, 2, "searches after another query");
  } finally {
    await fake.close();
  }
});

Deno.test("a failed search is not kept", async () => {
  let failing = true;
  const fake = backend(() => failing ? new Response("down", { status: 503 }) : Response.json([studio]));
  try {
    const search = companySearch(settingsFor(fake.url));
    const body = { kind: "company", q: "Studio Noord", limit: 12, explicit: true };
    assertEquals((await answerOf(await search(request(body)))).status, 502, "while the map service fails");
    failing = false;
    assertEquals((await answerOf(await search(request(body)))).status, 200, "once it answers");
  } finally {
    await fake.close();
  }
});

Deno.test("calls take turns at the map service; a turn too far off is refused at once", async () => {
  const fake = backend(() => Response.json([studio]));
  try {
    // Turns a second apart: the second call waits one, a third would wait two.
    const search = companySearch(
      settingsFor(fake.url, { COMPANY_SEARCH_INTERVAL_MS: "1000", COMPANY_SEARCH_MAX_WAIT_MS: "1500" }),
    );
    const answers = await Promise.all(
      ["Noord", "Zuid", "Oost"].map((q) => search(request({ kind: "company", q, limit: 12, explicit: true }))),
    );
    const refused = answers.filter((response) => response.status === 503);
    assertEquals(refused.length, 1, "calls refused");
    assertEquals(refused[0].headers.get("Retry-After") !== null, true, "the refusal says when to come back");
    assertEquals((await answerOf(refused[0])).body, {
      code: "upstream_busy",
      message: "The company search is busy; try again in a few seconds",
      retry_after: 2,
    });
    for (const response of answers.filter((response) => response.status !== 503)) {
      assertEquals(response.status, 200, "a call in its turn");
      await response.body?.cancel();
    }
    assertEquals(searchCalls(fake.calls).length, 2, "searches sent");
  } finally {
    await fake.close();
  }
});

Deno.test("an answer of the map service without end is refused once past its size", async () => {
  let sent = 0;
  const piece = new Uint8Array(64 * 1024).fill(32);
  const endless = () =>
    new Response(
      new ReadableStream({
        pull(controller) {
          if (sent >= 256 * 1024 * 1024) {
            controller.close();
            return;
          }
          sent += piece.byteLength;
          controller.enqueue(piece);
        },
      }),
      { headers: { "Content-Type": "application/json" } },
    );
  const fake = backend(endless);
  try {
    const answer = await answerOf(await companySearch(settingsFor(fake.url))(request({ kind: "company", q: "x" })));
    assertEquals([answer.status, (answer.body as { code: string }).code], [502, "upstream"], "answer");
    assertEquals(sent < 16 * 1024 * 1024, true, `bytes sent: ${sent}`);
  } finally {
    await fake.close();
  }
});
