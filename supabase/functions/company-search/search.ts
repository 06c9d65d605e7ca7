// The company and address search that adds clients and trip addresses, over
// OpenStreetMap's Nominatim service (NOMINATIM_URL, by default the public
// one; COMPANY_SEARCH_COUNTRIES limits the search, "nl" by default). Answers
// {"source", "results": [place]} and, for details, {"result": place or null},
// a place holding name, kvk, street, number, postcode, city, address, lat,
// lng, osm, website, phone, email and kvkSource where they are known.
//
// The public map service allows one request a second from the whole
// service, so every call of this instance of the function waits its turn at
// one gate (COMPANY_SEARCH_INTERVAL_MS apart, 1000 by default; a turn further
// off than COMPANY_SEARCH_MAX_WAIT_MS is answered 503 at once), and answers
// are kept for five minutes by their request, the same requests at once
// sharing one. Instances of the function do not share the gate: the hosting
// platform runs few, and each keeps to the interval. An answer of the map
// service must come whole within eight seconds and hold at most 4 MiB; one
// that does not is refused as unreachable (502), read no further than that.
import { FunctionFailure, json, limitedText, serveFunction, type Settings } from "../_shared/http.ts";
import { type CompanySearchRequest, parseRequest } from "./request.ts";

const defaultNominatim = "https://nominatim.openstreetmap.org";
const userAgent = "Vornelo-company-search/1.0 (+https://vornelo.app)";
const lookupTimeoutMs = 8000;
const maxAnswerBytes = 4 * 1024 * 1024;
const defaultIntervalMs = 1000;
const defaultMaxWaitMs = 5000;
const keptAnswerMs = 5 * 60 * 1000;
const mostKeptAnswers = 500;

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

function milliseconds(settings: Settings, name: string, fallback: number): number {
  const value = Number(settings(name) || fallback);
  return Number.isFinite(value) && value >= 0 ? value : fallback;
}

// The turns of this instance's calls to the map service: one every intervalMs.
class MapSearchGate {
  #nextTurn = 0;

  constructor(readonly intervalMs: number, readonly maxWaitMs: number) {}

  // Waits for the call's turn; a turn further off than maxWaitMs is refused at once.
  async turn(): Promise<void> {
    const now = Date.now();
    const at = Math.max(now, this.#nextTurn);
    if (at - now > this.maxWaitMs) {
      throw new FunctionFailure(
        503,
        "upstream_busy",
        "The company search is busy; try again in a few seconds",
        Math.ceil((at - now) / 1000),
      );
    }
    this.#nextTurn = at + this.intervalMs;
    if (at > now) {
      await new Promise((resolve) => setTimeout(resolve, at - now));
    }
  }
}

// Answers of the map service by request, kept a while; a request that is
// asked while the same one waits shares its answer.
class KeptAnswers {
  readonly #answers = new Map<string, { until: number; items: Promise<NominatimItem[]> }>();

  get(key: string, load: () => Promise<NominatimItem[]>): Promise<NominatimItem[]> {
    const now = Date.now();
    const kept = this.#answers.get(key);
    if (kept && kept.until > now) {
      return kept.items;
    }
    this.#answers.delete(key);
    if (this.#answers.size >= mostKeptAnswers) {
      this.#answers.delete(this.#answers.keys().next().value!);
    }
    const items = load();
    this.#answers.set(key, { until: now + keptAnswerMs, items });
    items.catch(() => {
      if (this.#answers.get(key)?.items === items) {
        this.#answers.delete(key);
      }
    });
    return items;
  }
}

interface MapSearch {
  settings: Settings;
  gate: MapSearchGate;
  answers: KeptAnswers;
}

function nominatim(search: MapSearch, path: string, query: Record<string, string>): Promise<NominatimItem[]> {
  const url = new URL(path, (search.settings("NOMINATIM_URL") || defaultNominatim).replace(/\/?$/, "/"));
  const parameters = { format: "jsonv2", addressdetails: "1", extratags: "1", namedetails: "1", ...query };
  for (const [name, value] of Object.entries(parameters)) {
    url.searchParams.set(name, value);
  }
  url.searchParams.sort();
  return search.answers.get(url.href, async () => {
    await search.gate.turn();
    return await fetchPlaces(url);
  });
}

function unreachable(): FunctionFailure {
  return new FunctionFailure(502, "upstream", "The company search cannot reach its data source");
}

async function fetchPlaces(url: URL): Promise<NominatimItem[]> {
  let status = 0;
  let text: string;
  try {
    const answer = await fetch(url, {
      headers: { "User-Agent": userAgent, "Accept": "application/json", "Accept-Language": "nl" },
      signal: AbortSignal.timeout(lookupTimeoutMs),
    });
    status = answer.status;
    if (!answer.ok) {
      await answer.body?.cancel();
      throw unreachable();
    }
    text = await limitedText(answer, maxAnswerBytes);
  } catch (error) {
    console.error(`the map search failed (status ${status}):`, error);
    throw unreachable();
  }
  let items: unknown = null;
  try {
    items = JSON.parse(text);
  } catch {
    items = null;
  }
  if (!Array.isArray(items)) {
    console.error("the map search answered no list");
    throw unreachable();
  }
  return items.filter((item) => typeof item === "object" && item !== null) as NominatimItem[];
}

async function answer(request: CompanySearchRequest, search: MapSearch): Promise<unknown> {
  const countries = search.settings("COMPANY_SEARCH_COUNTRIES") ?? "nl";
  const area: Record<string, string> = countries ? { countrycodes: countries } : {};
  switch (request.kind) {
    case "company":
    case "address": {
      const items = await nominatim(search, "search", { q: request.query, limit: String(request.limit), ...area });
      return { source: "osm", results: items.map(placeOf) };
    }
    case "at_address": {
      const house = request.number + request.addition;
      const items = await nominatim(search, "search", {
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
      const items = given ? [given as NominatimItem] : await nominatim(search, "lookup", { osm_ids: request.osm });
      return { result: items.length > 0 ? placeOf(items[0]) : null };
    }
  }
}

export function companySearch(settings: Settings): (request: Request) => Promise<Response> {
  const search: MapSearch = {
    settings,
    gate: new MapSearchGate(
      milliseconds(settings, "COMPANY_SEARCH_INTERVAL_MS", defaultIntervalMs),
      milliseconds(settings, "COMPANY_SEARCH_MAX_WAIT_MS", defaultMaxWaitMs),
    ),
    answers: new KeptAnswers(),
  };
  return serveFunction(settings, async (_caller, body) => json(200, await answer(parseRequest(body), search)));
}
