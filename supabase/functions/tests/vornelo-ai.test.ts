import { aiRelay, bodyBytesHeld, callsPerUser, largestBodyBytes, largestMaxTokens } from "../vornelo-ai/relay.ts";
import { ada, anonKey, answerOf, assert, assertEquals, authAnswer, type Call, request, startFake } from "./fakes.ts";

// A body without end that counts the bytes the function reads of it.
function endlessBody(): { stream: ReadableStream<Uint8Array>; read: () => number } {
  const chunkBytes = 64 * 1024;
  let read = 0;
  const stream = new ReadableStream<Uint8Array>({
    pull(controller) {
      read += chunkBytes;
      controller.enqueue(new Uint8Array(chunkBytes).fill(0x20));
    },
  }, { highWaterMark: 0 });
  return { stream, read: () => read };
}

function streamedRequest(body: ReadableStream<Uint8Array>, declaredBytes?: number): Request {
  const headers = new Headers(request(null).headers);
  if (declaredBytes !== undefined) {
    headers.set("Content-Length", String(declaredBytes));
  }
  return new Request("http://127.0.0.1/functions/v1/test", { method: "POST", headers, body });
}

// Waits until the function ends the call, or until the time is up; says which came first.
function endedOrWaitedOut(signal: AbortSignal, ms: number): Promise<"ended" | "waited out"> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve("waited out"), ms);
    signal.addEventListener("abort", () => {
      clearTimeout(timer);
      resolve("ended");
    }, { once: true });
  });
}

const messages = { model: "sonnet", max_tokens: 64, messages: [{ role: "user", content: "Hello" }] };

const serviceRoleKey = "service-role-key";
const allowancePath = "/rest/v1/rpc/ai_allowance_take";

// The database's allowance counter as its procedure counts: per account, a
// call fits while the calls and tokens of the day stay within the allowance.
function allowanceAnswer(call: Call, used: Map<string, { requests: number; tokens: number }>): Response | undefined {
  if (call.path !== allowancePath) {
    return undefined;
  }
  if (call.headers.get("Authorization") !== `Bearer ${serviceRoleKey}`) {
    return Response.json({ code: "42501" }, { status: 401 });
  }
  const { p_user, p_tokens, p_requests_per_day, p_tokens_per_day } = JSON.parse(call.body);
  const day = used.get(p_user) ?? { requests: 0, tokens: 0 };
  if (day.requests + 1 > p_requests_per_day || day.tokens + p_tokens > p_tokens_per_day) {
    return Response.json(3600);
  }
  used.set(p_user, { requests: day.requests + 1, tokens: day.tokens + p_tokens });
  return Response.json(0);
}

// The backend's auth service and allowance counter and the AI provider in one
// fake; the provider answers with the status and headers its test asks for.
function backend(provider: (call: Call) => Response | Promise<Response>) {
  const used = new Map<string, { requests: number; tokens: number }>();
  return startFake((call) => authAnswer(call) ?? allowanceAnswer(call, used) ?? provider(call));
}

function settingsFor(url: string, key = "service-key", more: Record<string, string> = {}) {
  const values: Record<string, string | undefined> = {
    SUPABASE_URL: url,
    SUPABASE_ANON_KEY: anonKey,
    SUPABASE_SERVICE_ROLE_KEY: serviceRoleKey,
    ANTHROPIC_API_KEY: key,
    AI_UPSTREAM: `${url}/v1/messages`,
    ...more,
  };
  return (name: string) => values[name];
}

Deno.test("the relay forwards a user's request with the service's key and passes the answer back", async () => {
  const fake = backend(() =>
    Response.json({ id: "msg_1", content: [{ type: "text", text: "Hi" }] }, { headers: { "x-other": "1" } })
  );
  try {
    const response = await aiRelay(settingsFor(fake.url))(request(messages));
    assertEquals(await answerOf(response), {
      status: 200,
      body: { id: "msg_1", content: [{ type: "text", text: "Hi" }] },
    });
    const forwarded = fake.calls.find((call) => call.path === "/v1/messages");
    assert(forwarded, "the provider was not called");
    assertEquals(forwarded.headers.get("x-api-key"), "service-key", "the key");
    assertEquals(forwarded.headers.get("anthropic-version"), "2023-06-01", "the API version");
    assertEquals(forwarded.headers.get("Authorization"), null, "the user's token is not passed on");
    assertEquals(JSON.parse(forwarded.body), { ...messages, model: "claude-sonnet-5-5" }, "the forwarded body");
  } finally {
    await fake.close();
  }
});

Deno.test("the provider's own answers pass through, its refusal of the service's key does not", async () => {
  const cases: [string, Response, number, unknown, string | null][] = [
    [
      "rate limit",
      Response.json({ type: "error", error: { type: "rate_limit_error" } }, {
        status: 429,
        headers: { "Retry-After": "30" },
      }),
      429,
      { type: "error", error: { type: "rate_limit_error" } },
      "30",
    ],
    [
      "error of the model",
      Response.json({ type: "error", error: { type: "invalid_request_error" } }, { status: 400 }),
      400,
      { type: "error", error: { type: "invalid_request_error" } },
      null,
    ],
    [
      "key refused",
      Response.json({ type: "error" }, { status: 401 }),
      502,
      { code: "server", message: "The AI service is not set up correctly" },
      null,
    ],
    [
      "redirect",
      new Response(null, { status: 302, headers: { Location: "http://127.0.0.1:1/" } }),
      502,
      { code: "server", message: "The AI service is not set up correctly" },
      null,
    ],
  ];
  for (const [name, provider, status, body, retryAfter] of cases) {
    const fake = backend(() => provider);
    try {
      const response = await aiRelay(settingsFor(fake.url))(request(messages));
      assertEquals(response.headers.get("Retry-After"), retryAfter, `${name}: Retry-After`);
      assertEquals(await answerOf(response), { status, body }, name);
    } finally {
      await fake.close();
    }
  }
});

Deno.test("refused requests never reach the provider", async () => {
  const cases: [string, Request, string, number, string][] = [
    ["no token", request(messages, null), "service-key", 401, "unauthorized"],
    ["the anon key as token", request(messages, anonKey), "service-key", 401, "unauthorized"],
    ["GET", request(null, "token-of-ada", "GET"), "service-key", 405, "method_not_allowed"],
    ["not JSON", request("{"), "service-key", 400, "bad_request"],
    ["no model", request({ ...messages, model: "" }), "service-key", 400, "bad_request"],
    ["fractional max_tokens", request({ ...messages, max_tokens: 1.5 }), "service-key", 400, "bad_request"],
    ["no messages", request({ ...messages, messages: [] }), "service-key", 400, "bad_request"],
    ["no key configured", request(messages), "", 503, "not_configured"],
  ];
  for (const [name, sent, key, status, code] of cases) {
    const fake = backend(() => Response.json({}));
    try {
      const { status: answered, body } = await answerOf(await aiRelay(settingsFor(fake.url, key))(sent));
      assertEquals([answered, (body as { code: string }).code], [status, code], name);
      assert(!fake.calls.some((call) => call.path === "/v1/messages"), `${name}: the provider was called`);
    } finally {
      await fake.close();
    }
  }
});

Deno.test("an unreachable provider is a 502", async () => {
  const fake = backend(() => Response.json({}));
  const closed = startFake(() => Response.json({}));
  await closed.close();
  try {
    const settings = settingsFor(fake.url);
    const relay = aiRelay((name) => name === "AI_UPSTREAM" ? `${closed.url}/v1/messages` : settings(name));
    assertEquals(await answerOf(await relay(request(messages))), {
      status: 502,
      body: { code: "server", message: "The AI service cannot be reached" },
    });
  } finally {
    await fake.close();
  }
});

// A provider on a bare socket that sends the head and part of the body its
// head announces, then hangs up.
function providerThatHangsUp(head: string, part: string): { url: string; close: () => void } {
  const listener = Deno.listen({ hostname: "127.0.0.1", port: 0 });
  (async () => {
    for await (const connection of listener) {
      const reader = connection.readable.getReader();
      let text = "";
      // The request's head and its JSON body, which ends the request here.
      while (!text.includes("\r\n\r\n") || !text.trimEnd().endsWith("}")) {
        const read = await reader.read();
        if (read.done) {
          break;
        }
        text += new TextDecoder().decode(read.value);
      }
      reader.releaseLock();
      const writer = connection.writable.getWriter();
      await writer.write(new TextEncoder().encode(head + part));
      await writer.close().catch(() => {});
    }
  })().catch(() => {});
  return {
    url: `http://127.0.0.1:${(listener.addr as Deno.NetAddr).port}`,
    close: () => listener.close(),
  };
}

Deno.test("a provider's answer that breaks off mid-body is a 502 of the relay, not the part as it came", async () => {
  const part = '{"id":"msg_5","type":"message","content":[{"type":"text","text":"A long answer that stops here';
  const cuts: [string, string, string][] = [
    [
      "fewer bytes than announced",
      `HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ${part.length + 4000}\r\n\r\n`,
      part,
    ],
    [
      "chunks without their end",
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
      `${part.length.toString(16)}\r\n${part}\r\n`,
    ],
    [
      "an error answer cut short",
      `HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n`,
      '{"type":"error","error":{"type":"api_error",',
    ],
  ];
  for (const [name, head, sent] of cuts) {
    const fake = backend(() => Response.json({}));
    const provider = providerThatHangsUp(head, sent);
    try {
      const settings = settingsFor(fake.url);
      const relay = aiRelay((setting) => setting === "AI_UPSTREAM" ? `${provider.url}/v1/messages` : settings(setting));
      assertEquals(await answerOf(await relay(request(messages))), {
        status: 502,
        body: { code: "server", message: "The AI service's answer broke off" },
      }, name);
    } finally {
      provider.close();
      await fake.close();
    }
  }
});

Deno.test("only what the application sends is served and forwarded", async () => {
  const refused: [string, unknown, number][] = [
    ["a model the application does not offer", { ...messages, model: "claude-expensive-9" }, 400],
    ["max_tokens above the cap", { ...messages, max_tokens: largestMaxTokens + 1 }, 400],
    ["a body over the cap", { ...messages, system: "x".repeat(largestBodyBytes) }, 413],
  ];
  for (const [name, body, status] of refused) {
    const fake = backend(() => Response.json({}));
    try {
      assertEquals((await aiRelay(settingsFor(fake.url))(request(body))).status, status, name);
      assert(!fake.calls.some((call) => call.path === "/v1/messages"), `${name}: the provider was called`);
    } finally {
      await fake.close();
    }
  }

  const fake = backend(() => Response.json({ id: "msg_1" }));
  try {
    const sent = { ...messages, model: "claude-haiku-4-5", max_tokens: largestMaxTokens, stream: true, tools: [] };
    assertEquals((await aiRelay(settingsFor(fake.url))(request(sent))).status, 200, "a full model id");
    const forwarded = fake.calls.find((call) => call.path === "/v1/messages");
    assert(forwarded, "the provider was not called");
    assertEquals(
      JSON.parse(forwarded.body),
      { ...messages, model: "claude-haiku-4-5", max_tokens: largestMaxTokens },
      "unknown members are left out",
    );
  } finally {
    await fake.close();
  }
});

Deno.test("a user runs a few calls at once; the next waits for one to end", async () => {
  const waiting: ((response: Response) => void)[] = [];
  const fake = backend(() => new Promise<Response>((resolve) => waiting.push(resolve)));
  const providerHolds = async (calls: number) => {
    while (waiting.length < calls) {
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
  };
  try {
    const relay = aiRelay(settingsFor(fake.url));
    const running = Array.from({ length: callsPerUser }, () => relay(request(messages)));
    await providerHolds(callsPerUser);
    const refused = await answerOf(await relay(request(messages)));
    assertEquals([refused.status, (refused.body as { code: string }).code], [429, "too_many_requests"], "one more");

    waiting.shift()!(Response.json({ id: "msg_1" }));
    assertEquals((await Promise.race(running)).status, 200, "a call ends");
    const next = relay(request(messages));
    await providerHolds(callsPerUser);
    for (const answer of waiting) {
      answer(Response.json({ id: "msg_2" }));
    }
    assertEquals((await next).status, 200, "a call after one ended");
    for (const call of running) {
      await (await call).body?.cancel();
    }
  } finally {
    await fake.close();
  }
});

Deno.test("a body is read no further than the size limit, and not at all past the caller's cap", async () => {
  const tooLarge: [string, (stream: ReadableStream<Uint8Array>) => Request, number][] = [
    ["a declared length over the limit", (stream) => streamedRequest(stream, largestBodyBytes + 1), 0],
    ["a stream that goes on past the limit", (stream) => streamedRequest(stream), largestBodyBytes + 64 * 1024],
  ];
  for (const [name, sent, mostRead] of tooLarge) {
    const fake = backend(() => Response.json({ id: "msg_1" }));
    try {
      const body = endlessBody();
      const answer = await answerOf(await aiRelay(settingsFor(fake.url))(sent(body.stream)));
      assertEquals([answer.status, (answer.body as { code: string }).code], [413, "payload_too_large"], name);
      assert(body.read() <= mostRead, `${name}: ${body.read()} bytes read`);
    } finally {
      await fake.close();
    }
  }

  const waiting: ((response: Response) => void)[] = [];
  const fake = backend(() => new Promise<Response>((resolve) => waiting.push(resolve)));
  let running: Promise<Response>[] = [];
  try {
    const relay = aiRelay(settingsFor(fake.url));
    running = Array.from({ length: callsPerUser }, () => relay(request(messages)));
    while (waiting.length < callsPerUser) {
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    const body = endlessBody();
    const refused = await answerOf(await relay(streamedRequest(body.stream)));
    assertEquals([refused.status, (refused.body as { code: string }).code], [429, "too_many_requests"], "one more");
    assertEquals(body.read(), 0, "bytes read of the refused call's body");
  } finally {
    for (const answer of waiting) {
      answer(Response.json({ id: "msg_1" }));
    }
    for (const call of running) {
      await (await call).body?.cancel();
    }
    await fake.close();
  }
});

Deno.test("a provider that does not answer in time is a 504 of the relay, and its request is ended", async () => {
  const stalls: [string, (call: Call, ended: (how: string) => void) => Response | Promise<Response>][] = [
    ["no answer", async (call, ended) => {
      ended(await endedOrWaitedOut(call.signal, 3000));
      return Response.json({ id: "msg_1" });
    }],
    ["an answer that stops halfway", (call, ended) =>
      new Response(
        new ReadableStream<Uint8Array>({
          async start(controller) {
            controller.enqueue(new TextEncoder().encode('{"id": "msg_1", '));
            ended(await endedOrWaitedOut(call.signal, 3000));
            controller.close();
          },
          cancel() {
            ended("ended");
          },
        }),
        { headers: { "Content-Type": "application/json" } },
      )],
  ];
  for (const [name, stall] of stalls) {
    let providerCall = "not called";
    const fake = backend((call) => stall(call, (how) => providerCall = how));
    try {
      const relay = aiRelay(settingsFor(fake.url, "service-key", { AI_DEADLINE_MS: "300" }));
      const response = await relay(request(messages));
      assertEquals([response.status, await response.text()], [
        504,
        JSON.stringify({ code: "server", message: "The AI service did not answer in time" }),
      ], name);
      for (let wait = 0; wait < 100 && providerCall === "not called"; ++wait) {
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
      assertEquals(providerCall, "ended", `${name}: the provider's request`);
    } finally {
      await fake.close();
    }
  }

  const fake = backend(() => Response.json({ id: "msg_1" }));
  try {
    const relay = aiRelay(settingsFor(fake.url, "service-key", { AI_DEADLINE_MS: "300" }));
    let ends: ReturnType<typeof setTimeout> | undefined;
    const stalledBody = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(new TextEncoder().encode('{"model": "sonnet", '));
        ends = setTimeout(() => controller.close(), 3000);
      },
      cancel() {
        clearTimeout(ends);
      },
    });
    const answer = await answerOf(await relay(streamedRequest(stalledBody)));
    assertEquals([answer.status, (answer.body as { code: string }).code], [504, "server"], "a body that stalls");
    assert(!fake.calls.some((call) => call.path === "/v1/messages"), "a body that stalls: the provider was called");
  } finally {
    await fake.close();
  }
});

Deno.test("a user's calls of the day are held to the allowance the database counts", async () => {
  const cases: [string, Record<string, string>, number][] = [
    ["calls", { AI_REQUESTS_PER_DAY: "3" }, 3],
    ["tokens asked", { AI_TOKENS_PER_DAY: "150" }, 2], // each call asks for 64
    ["nothing", { AI_REQUESTS_PER_DAY: "0" }, 0],
  ];
  for (const [name, allowance, letThrough] of cases) {
    const fake = backend(() => Response.json({ id: "msg_1" }));
    try {
      const relay = aiRelay(settingsFor(fake.url, "service-key", allowance));
      for (let call = 0; call < letThrough; ++call) {
        assertEquals((await answerOf(await relay(request(messages)))).status, 200, `${name}: call ${call + 1}`);
      }
      const refused = await relay(request(messages));
      assertEquals(refused.headers.get("Retry-After"), "3600", `${name}: Retry-After`);
      assertEquals(await answerOf(refused), {
        status: 429,
        body: { code: "quota", message: "The AI allowance of today is used up", retry_after: 3600 },
      }, name);
      const forwarded = fake.calls.filter((call) => call.path === "/v1/messages").length;
      assertEquals(forwarded, letThrough, `${name}: calls forwarded`);
      const counted = JSON.parse(fake.calls.find((call) => call.path === allowancePath)!.body);
      assertEquals([counted.p_user, counted.p_tokens], [ada.id, messages.max_tokens], `${name}: what is counted`);
    } finally {
      await fake.close();
    }
  }
});

Deno.test("without its allowance counter the relay forwards nothing", async () => {
  const counterFails: [string, (call: Call) => Response | undefined][] = [
    ["refused", (call) => call.path === allowancePath ? new Response("no", { status: 500 }) : undefined],
    ["not a number", (call) => call.path === allowancePath ? Response.json({ wait: 0 }) : undefined],
  ];
  for (const [name, counter] of counterFails) {
    const fake = startFake((call) => authAnswer(call) ?? counter(call) ?? Response.json({ id: "msg_1" }));
    try {
      const answer = await answerOf(await aiRelay(settingsFor(fake.url))(request(messages)));
      assertEquals([answer.status, (answer.body as { code: string }).code], [503, "server"], name);
      assert(!fake.calls.some((call) => call.path === "/v1/messages"), `${name}: the provider was called`);
    } finally {
      await fake.close();
    }
  }
});

// A body that sends its first bytes and then waits until it is ended.
function stalledBody(): { stream: ReadableStream<Uint8Array>; read: () => number; end: () => void } {
  let end = () => {};
  const ended = new Promise<void>((resolve) => end = resolve);
  let read = 0;
  const stream = new ReadableStream<Uint8Array>({
    async pull(controller) {
      if (read === 0) {
        read = 9;
        controller.enqueue(new TextEncoder().encode('{"model":'));
        return;
      }
      await ended;
      controller.close();
    },
  }, { highWaterMark: 0 });
  return { stream, read: () => read, end };
}

Deno.test("an instance holds a bounded amount of bodies at once, whoever sends them", async () => {
  const used = new Map<string, { requests: number; tokens: number }>();
  // Each token is an account of its own.
  const fake = startFake((call) => {
    if (call.path === "/auth/v1/user") {
      const token = (call.headers.get("Authorization") ?? "").replace("Bearer ", "");
      return Response.json({ id: `0b6c8f2e-4d1a-4c3b-9e5f-${token.padStart(12, "0")}`, email: `${token}@example.com` });
    }
    return allowanceAnswer(call, used) ?? Response.json({ id: "msg_1" });
  });
  const bodyBytes = 7 * 1024 * 1024;
  const fitting = Math.floor(bodyBytesHeld / bodyBytes);
  const bodies: ReturnType<typeof stalledBody>[] = [];
  const running: Promise<Response>[] = [];
  const call = (account: number) => {
    const body = stalledBody();
    bodies.push(body);
    const sent = streamedRequest(body.stream, bodyBytes);
    sent.headers.set("Authorization", `Bearer ${account}`);
    return { body, answer: relay(sent) };
  };
  const relay = aiRelay(settingsFor(fake.url));
  try {
    for (let account = 1; account <= fitting; account++) {
      running.push(call(account).answer);
    }
    while (bodies.some((body) => body.read() === 0)) {
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    const past = call(fitting + 1);
    const refused = await past.answer;
    assertEquals(
      [refused.status, refused.headers.get("Retry-After"), (await refused.json()).code],
      [503, "5", "busy"],
      "a call past what the instance holds",
    );
    assertEquals(past.body.read(), 0, "bytes read of the refused call's body");

    bodies[0].end();
    assertEquals((await running[0]).status, 400, "an ended call whose body was cut short");
    const next = call(fitting + 2);
    running.push(next.answer);
    const answered = await Promise.race([
      next.answer.then(() => "answered"),
      new Promise((resolve) => setTimeout(() => resolve("still reading"), 300)),
    ]);
    assertEquals(answered, "still reading", "a call once another has ended");
  } finally {
    for (const body of bodies) {
      body.end();
    }
    for (const answer of running) {
      await (await answer).body?.cancel();
    }
    await fake.close();
  }
});
