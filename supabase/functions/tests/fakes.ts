// Local stand-ins for the services the functions call (the backend's auth,
// rows and storage, the AI provider, the map search), listening on loopback,
// and the few checks the tests need.

export interface Call {
  method: string;
  path: string; // with the query
  headers: Headers;
  body: string;
  signal: AbortSignal; // aborts when the function ends its request
}

export interface Fake {
  url: string;
  calls: Call[];
  close(): Promise<void>;
}

export type FakeRoute = (call: Call) => Response | Promise<Response>;

export function startFake(route: FakeRoute): Fake {
  const calls: Call[] = [];
  const server = Deno.serve({ hostname: "127.0.0.1", port: 0, onListen() {} }, async (request) => {
    const url = new URL(request.url);
    const call = {
      method: request.method,
      path: url.pathname + url.search,
      headers: request.headers,
      body: await request.text(),
      signal: request.signal,
    };
    calls.push(call);
    return await route(call);
  });
  return {
    url: `http://127.0.0.1:${server.addr.port}`,
    calls,
    close: () => server.shutdown(),
  };
}

export const anonKey = "anon-key";
export const goodToken = "token-of-ada";
export const ada = { id: "0b6c8f2e-4d1a-4c3b-9e5f-7a8b9c0d1e2f", email: "ada@example.com" };

// The auth service's answer about the caller: Ada for her token, 401 otherwise.
export function authAnswer(call: Call): Response | undefined {
  if (call.path !== "/auth/v1/user") {
    return undefined;
  }
  if (call.headers.get("apikey") === anonKey && call.headers.get("Authorization") === `Bearer ${goodToken}`) {
    return Response.json(ada);
  }
  return Response.json({ code: 401, error_code: "bad_jwt", msg: "invalid JWT" }, { status: 401 });
}

export function request(body: unknown, token: string | null = goodToken, method = "POST"): Request {
  const headers = new Headers({ "Content-Type": "application/json", apikey: anonKey });
  if (token !== null) {
    headers.set("Authorization", `Bearer ${token}`);
  }
  return new Request("http://127.0.0.1/functions/v1/test", {
    method,
    headers,
    body: method === "GET" ? undefined : typeof body === "string" ? body : JSON.stringify(body),
  });
}

export function assert(condition: unknown, message: string): asserts condition {
  if (!condition) {
    throw new Error(message);
  }
}

export function assertEquals(actual: unknown, expected: unknown, what = "value"): void {
  const shown = (value: unknown) => JSON.stringify(value, Object.keys(flatKeys(value)).sort());
  if (shown(actual) !== shown(expected)) {
    throw new Error(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
}

function flatKeys(value: unknown, keys: Record<string, true> = {}): Record<string, true> {
  if (typeof value === "object" && value !== null) {
    for (const [key, inner] of Object.entries(value)) {
      keys[key] = true;
      flatKeys(inner, keys);
    }
  }
  return keys;
}

export async function answerOf(response: Response): Promise<{ status: number; body: unknown }> {
  const text = await response.text();
  return { status: response.status, body: text === "" ? null : JSON.parse(text) };
}
