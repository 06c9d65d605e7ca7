// What every function of Vornelo's backend shares: its error answers
// ({"code", "message"} with the HTTP status), the POST-only rule, the JSON
// object body and the signed-in caller.

export class FunctionFailure extends Error {
  constructor(readonly status: number, readonly code: string, message: string, readonly retryAfterSeconds?: number) {
    super(message);
  }

  static badRequest(message: string): FunctionFailure {
    return new FunctionFailure(400, "bad_request", message);
  }

  // 429 "quota": the caller's allowance is spent for retryAfterSeconds; the
  // answer says so in its Retry-After header and as "retry_after".
  static quota(message: string, retryAfterSeconds: number): FunctionFailure {
    return new FunctionFailure(429, "quota", message, retryAfterSeconds);
  }
}

export function json(status: number, body: unknown, headers: HeadersInit = {}): Response {
  const answer = new Headers(headers);
  answer.set("Content-Type", "application/json");
  return new Response(JSON.stringify(body), { status, headers: answer });
}

export function failureAnswer(failure: FunctionFailure): Response {
  if (failure.retryAfterSeconds === undefined) {
    return json(failure.status, { code: failure.code, message: failure.message });
  }
  return json(
    failure.status,
    { code: failure.code, message: failure.message, retry_after: failure.retryAfterSeconds },
    { "Retry-After": String(failure.retryAfterSeconds) },
  );
}

// The settings a function reads from its environment (its secrets).
export type Settings = (name: string) => string | undefined;

export function required(settings: Settings, name: string): string {
  const value = settings(name);
  if (!value) {
    console.error(`the setting ${name} is missing`);
    throw new FunctionFailure(500, "server", "The function is not set up correctly");
  }
  return value;
}

export interface Caller {
  id: string;
  email: string;
}

// The auth service's own answer to a token it does not take: the token is
// bad, expired, or its session or user is gone. Its other failures (5xx, a
// rate limit, a time-out) say nothing about the token.
function tokenRefused(status: number): boolean {
  return status >= 400 && status < 500 && status !== 408 && status !== 429;
}

// How long the auth service may take to say whose a token is (AUTH_TIMEOUT_MS).
const defaultAuthTimeoutMs = 10 * 1000;

function authTimeoutMs(settings: Settings): number {
  const value = Number(settings("AUTH_TIMEOUT_MS") || defaultAuthTimeoutMs);
  return Number.isSafeInteger(value) && value > 0 ? value : defaultAuthTimeoutMs;
}

// The user whose access token came with the request, as the auth service
// knows it. The anon key alone, or a token of a session that ended, is refused
// (401); when the auth service itself fails, or does not answer in time, the
// caller is told to try again later (503), not to sign in again.
export async function signedInCaller(request: Request, settings: Settings): Promise<Caller> {
  const authorization = request.headers.get("Authorization") ?? "";
  if (!/^Bearer \S+$/i.test(authorization)) {
    throw new FunctionFailure(401, "unauthorized", "This request needs a signed-in user's access token");
  }
  const deadline = AbortSignal.timeout(authTimeoutMs(settings));
  let answer: Response;
  try {
    answer = await fetch(`${required(settings, "SUPABASE_URL")}/auth/v1/user`, {
      headers: { apikey: required(settings, "SUPABASE_ANON_KEY"), Authorization: authorization },
      signal: deadline,
    });
  } catch (error) {
    console.error("the auth service cannot be reached:", error);
    throw new FunctionFailure(503, "server", "The sign-in service cannot be reached");
  }
  if (tokenRefused(answer.status)) {
    await answer.body?.cancel();
    throw new FunctionFailure(401, "unauthorized", "The access token is not a signed-in user's");
  }
  let user = null;
  if (answer.ok) {
    user = await answer.json().catch(() => null);
  } else {
    await answer.body?.cancel();
  }
  if (typeof user?.id !== "string") {
    console.error(`the auth service answered status ${answer.status} without a user`);
    throw new FunctionFailure(503, "server", "The sign-in service is not available now");
  }
  return { id: user.id, email: typeof user.email === "string" ? user.email : "" };
}

// The largest body a function reads unless it says otherwise.
export const defaultMaxBodyBytes = 1024 * 1024;

function tooLarge(maxBytes: number): FunctionFailure {
  return new FunctionFailure(413, "payload_too_large", `The body must be at most ${maxBytes} bytes`);
}

// The body's text (of a request, or of an answer the function fetched), read
// no further than maxBytes; a body that declares more is refused unread. When
// the signal aborts, reading stops with its reason. Each piece read is first
// handed to hold, which may refuse it by throwing.
export async function limitedText(
  message: Request | Response,
  maxBytes: number,
  signal?: AbortSignal,
  hold?: (bytes: number) => void,
): Promise<string> {
  if (Number(message.headers.get("Content-Length") ?? 0) > maxBytes) {
    await message.body?.cancel();
    throw tooLarge(maxBytes);
  }
  if (message.body === null) {
    return "";
  }
  signal?.throwIfAborted();
  const reader = message.body.getReader();
  const stop = () => reader.cancel(signal?.reason).catch(() => {});
  signal?.addEventListener("abort", stop, { once: true });
  const chunks: Uint8Array[] = [];
  let size = 0;
  try {
    for (let read = await reader.read(); !read.done; read = await reader.read()) {
      size += read.value.byteLength;
      if (size > maxBytes) {
        await reader.cancel();
        throw tooLarge(maxBytes);
      }
      try {
        hold?.(read.value.byteLength);
      } catch (refusal) {
        await reader.cancel();
        throw refusal;
      }
      chunks.push(read.value);
    }
    signal?.throwIfAborted();
  } finally {
    signal?.removeEventListener("abort", stop);
  }
  const whole = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.byteLength;
  }
  return new TextDecoder().decode(whole);
}

export async function bodyObject(
  request: Request,
  maxBytes = defaultMaxBodyBytes,
  signal?: AbortSignal,
  hold?: (bytes: number) => void,
): Promise<Record<string, unknown>> {
  const text = await limitedText(request, maxBytes, signal, hold);
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    body = undefined;
  }
  if (typeof body !== "object" || body === null || Array.isArray(body)) {
    throw FunctionFailure.badRequest("The body must be one JSON object");
  }
  return body as Record<string, unknown>;
}

// A function's request handling up to its body: POST only and a signed-in
// caller; failures answer as the function's errors. The function reads the
// body itself (bodyObject), so it can refuse a call before reading it.
export function serveSignedIn(
  settings: Settings,
  run: (caller: Caller, request: Request) => Promise<Response>,
): (request: Request) => Promise<Response> {
  return async (request) => {
    try {
      if (request.method !== "POST") {
        throw new FunctionFailure(405, "method_not_allowed", "Functions are called with POST");
      }
      return await run(await signedInCaller(request, settings), request);
    } catch (error) {
      if (error instanceof FunctionFailure) {
        return failureAnswer(error);
      }
      console.error("the function failed:", error);
      return failureAnswer(new FunctionFailure(500, "server", "Internal error"));
    }
  };
}

// A function's request handling: POST only, a signed-in caller, a JSON
// object body of at most maxBodyBytes; failures answer as the function's errors.
export function serveFunction(
  settings: Settings,
  run: (caller: Caller, body: Record<string, unknown>, request: Request) => Promise<Response>,
  maxBodyBytes = defaultMaxBodyBytes,
): (request: Request) => Promise<Response> {
  return serveSignedIn(
    settings,
    async (caller, request) => run(caller, await bodyObject(request, maxBodyBytes), request),
  );
}
