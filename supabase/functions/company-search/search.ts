// The company and address search that adds clients and trip addresses, over
// OpenStreetMap's Nominatim service (NOMINATIM_URL, by default the public
// one; COMPANY_SEARCH_COUNTRIES limits the search, "nl" by default). Answers
// {"source", "results": [place]} and, for details, {"result": place or null},
// a place holding name, kvk, street, number, postcode, city, address, lat,
// lng, osm, website, phone, email and kvkSource where they are known.
import { FunctionFailure, json, serveFunction, type Settings } from "../_shared/http.ts";
import { type CompanySearchRequest, parseRequest } from "./request.ts";

const defaultNominatim = "https://nominatim.openstreetmap.org";
const userAgent = "Vornelo-company-search/1.0 (+https://vornelo.app)";
const lookupTimeoutMs = 8000;

type Place = Record<string, string | number>;
type NominatimItem = Record<string, unknown>;

function textOf(value: unknown): string | undefined {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : undefined;
}

function record(value: unknown): Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? value as Record<string, unknown> : {};
}

// "node" 123 → "N123", the form the lookup takes.
function osmId(item: NominatimItem): string | undefined {
  const type = textOf(item.osm_type);
  const id = item.osm_id;
  if (!type || (typeof id !== "number" && typeof id !== "string")) {
    return undefined;
  }
  return type[0].toUpperCase() + String(id);
}

export function placeOf(item: NominatimItem): Place {
  const address = record(item.address);
  const tags = record(item.extratags);
  const names = record(item.namedetails);
  const kvk = textOf(tags["ref:kvk"]) ?? textOf(tags["kvk"]);
  const lat = Number(item.lat);
  const lng = Number(item.lon);
  const fields: Record<string, string | number | undefined> = {
    name: textOf(names.name) ?? textOf(item.name),
    kvk,
    kvkSource: kvk ? "osm" : undefined,
    street: textOf(address.road),
    number: textOf(address.house_number),
    postcode: textOf(address.postcode),
    city: textOf(address.city) ?? textOf(address.town) ?? textOf(address.village) ?? textOf(address.municipality),
    osm: osmId(item),
    website: textOf(tags.website) ?? textOf(tags["contact:website"]),
    phone: textOf(tags.phone) ?? textOf(tags["contact:phone"]),
    email: textOf(tags.email) ?? textOf(tags["contact:email"]),
    lat: item.lat === undefined || Number.isNaN(lat) ? undefined : lat,
    lng: item.lon === undefined || Number.isNaN(lng) ? undefined : lng,
  };
  const place: Place = { address: textOf(item.display_name) ?? "" };
  for (const [key, value] of Object.entries(fields)) {
    if (value !== undefined) {
      place[key] = value;
    }
  }
  return place;
}

function compact(text: unknown): string {
  return typeof text === "string" ? text.replaceAll(" ", "").toUpperCase() : "";
}

async function nominatim(settings: Settings, path: string, query: Record<string, string>): Promise<NominatimItem[]> {
  const url = new URL(path, (settings("NOMINATIM_URL") || defaultNominatim).replace(/\/?$/, "/"));
  const parameters = { format: "jsonv2", addressdetails: "1", extratags: "1", namedetails: "1", ...query };
  for (const [name, value] of Object.entries(parameters)) {
    url.searchParams.set(name, value);
  }
  let answer: Response;
  try {
    answer = await fetch(url, {
      headers: { "User-Agent": userAgent, "Accept": "application/json", "Accept-Language": "nl" },
      signal: AbortSignal.timeout(lookupTimeoutMs),
    });
  } catch (error) {
    console.error("the map search cannot be reached:", error);
    throw new FunctionFailure(502, "upstream", "The company search cannot reach its data source");
  }
  const items = await answer.json().catch(() => null);
  if (!answer.ok || !Array.isArray(items)) {
    console.error(`the map search answered with status ${answer.status}`);
    throw new FunctionFailure(502, "upstream", "The company search cannot reach its data source");
  }
  return items.filter((item) => typeof item === "object" && item !== null) as NominatimItem[];
}

async function answer(request: CompanySearchRequest, settings: Settings): Promise<unknown> {
  const countries = settings("COMPANY_SEARCH_COUNTRIES") ?? "nl";
  const area: Record<string, string> = countries ? { countrycodes: countries } : {};
  switch (request.kind) {
    case "company":
    case "address": {
      const items = await nominatim(settings, "search", { q: request.query, limit: String(request.limit), ...area });
      return { source: "osm", results: items.map(placeOf) };
    }
    case "at_address": {
      const house = request.number + request.addition;
      const items = await nominatim(settings, "search", {
        q: `${request.postcode} ${house}`,
        limit: String(request.limit),
        ...area,
      });
      const here = items.filter((item) => {
        const address = record(item.address);
        return compact(address.postcode) === request.postcode && compact(address.house_number) === house;
      });
      return { source: "osm", results: here.map(placeOf) };
    }
    case "details": {
      const given = (request.nominatim ?? []).find((item) => typeof item === "object" && item !== null);
      const items = given ? [given as NominatimItem] : await nominatim(settings, "lookup", { osm_ids: request.osm });
      return { result: items.length > 0 ? placeOf(items[0]) : null };
    }
  }
}

export function companySearch(settings: Settings): (request: Request) => Promise<Response> {
  return serveFunction(settings, async (_caller, body) => json(200, await answer(parseRequest(body), settings)));
}
