// One checked request of the company search: the kind of search and its
// members, refused with a 400 that names the member that is missing or wrong.
import { FunctionFailure } from "../_shared/http.ts";

export type CompanySearchRequest =
  | { kind: "company" | "address"; query: string; limit: number }
  | { kind: "at_address"; postcode: string; number: string; addition: string; limit: number }
  | { kind: "details"; osm: string; nominatim?: unknown[]; limit: number };

const largestLimit = 50;
const longestText = 200;

function text(body: Record<string, unknown>, key: string, form: RegExp, optional = false): string {
  const value = body[key];
  if (optional && value === undefined) {
    return "";
  }
  const trimmed = typeof value === "string" ? value.trim() : "";
  if (typeof value !== "string" || !form.test(trimmed)) {
    throw FunctionFailure.badRequest(`"${key}" is missing or not a valid text`);
  }
  return trimmed;
}

function limitOf(body: Record<string, unknown>): number {
  const limit = body.limit;
  if (limit === undefined) {
    return 10;
  }
  if (typeof limit !== "number" || !Number.isInteger(limit) || limit < 1 || limit > largestLimit) {
    throw FunctionFailure.badRequest(`"limit" must be a whole number from 1 to ${largestLimit}`);
  }
  return limit;
}

function checkOptionalType(body: Record<string, unknown>, key: string, ok: (value: unknown) => boolean, what: string) {
  if (body[key] !== undefined && !ok(body[key])) {
    throw FunctionFailure.badRequest(`"${key}" must be ${what}`);
  }
}

export function parseRequest(body: Record<string, unknown>): CompanySearchRequest {
  const searchText = new RegExp(`^[\\s\\S]{1,${longestText}}$`);
  checkOptionalType(body, "explicit", (value) => typeof value === "boolean", "true or false");
  const limit = limitOf(body);
  switch (body.kind) {
    case "company":
    case "address":
      return { kind: body.kind, query: text(body, "q", searchText), limit };
    case "at_address":
      return {
        kind: "at_address",
        postcode: text(body, "postcode", /^[0-9]{4} ?[A-Za-z]{2}$/).replace(" ", "").toUpperCase(),
        number: text(body, "number", /^[0-9]{1,6}$/),
        addition: text(body, "addition", /^[A-Za-z0-9]{1,4}$/, true).toUpperCase(),
        limit,
      };
    case "details":
      checkOptionalType(body, "nominatim", Array.isArray, "a list");
      return {
        kind: "details",
        osm: text(body, "osm", /^[A-Za-z0-9]{1,64}$/),
        nominatim: body.nominatim as unknown[] | undefined,
        limit,
      };
    default:
      throw FunctionFailure.badRequest(
        '"kind" must be one of "company", "at_address", "address" and "details"',
      );
  }
}
