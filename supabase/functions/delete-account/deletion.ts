// Deletes the signed-in user's account when the body carries the
// confirmation word ({"confirm": "DELETE"}): the objects in the user's
// storage folder, the projects of the teams the user owns, then the user,
// whose rows the database deletes with it, and last the objects the account
// stored while this ran. Works through the service role
// (SUPABASE_SERVICE_ROLE_KEY); answers {"ok": true}.
import { type Caller, FunctionFailure, json, required, serveFunction, type Settings } from "../_shared/http.ts";

export const confirmWord = "DELETE";
const bucket = "invoice-templates";
const pageSize = 1000;

class ServiceClient {
  readonly url: string;
  readonly #key: string;

  constructor(settings: Settings) {
    this.url = required(settings, "SUPABASE_URL");
    this.#key = required(settings, "SUPABASE_SERVICE_ROLE_KEY");
  }

  async send(method: string, path: string, body?: unknown): Promise<unknown> {
    const answer = await fetch(this.url + path, {
      method,
      headers: { apikey: this.#key, Authorization: `Bearer ${this.#key}`, "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await answer.text();
    if (!answer.ok) {
      throw new Error(`${method} ${path.split("?")[0]} answered ${answer.status}: ${text.slice(0, 200)}`);
    }
    return text === "" ? null : JSON.parse(text);
  }
}

// Every object below the folder, the folders within it included.
async function objectsBelow(service: ServiceClient, folder: string): Promise<string[]> {
  const names: string[] = [];
  for (let offset = 0;; offset += pageSize) {
    const entries = await service.send("POST", `/storage/v1/object/list/${bucket}`, {
      prefix: folder,
      limit: pageSize,
      offset,
      sortBy: { column: "name", order: "asc" },
    });
    if (!Array.isArray(entries)) {
      throw new Error("the storage listing is not a list");
    }
    for (const entry of entries) {
      const path = `${folder}/${entry.name}`;
      if (entry.id === null || entry.id === undefined) {
        names.push(...await objectsBelow(service, path));
      } else {
        names.push(path);
      }
    }
    if (entries.length < pageSize) {
      return names;
    }
  }
}

async function removeObjectsBelow(service: ServiceClient, folder: string): Promise<void> {
  const objects = await objectsBelow(service, folder);
  for (let from = 0; from < objects.length; from += pageSize) {
    await service.send("DELETE", `/storage/v1/object/${bucket}`, { prefixes: objects.slice(from, from + pageSize) });
  }
}

async function deleteAccount(service: ServiceClient, caller: Caller): Promise<void> {
  // First while the account still exists: should a step fail, it can ask again.
  await removeObjectsBelow(service, caller.id);
  // Deleting a team only detaches its projects, but an owner's team goes with its projects.
  const teams = await service.send("GET", `/rest/v1/teams?select=id&owner_id=eq.${encodeURIComponent(caller.id)}`) as {
    id: string;
  }[];
  if (teams.length > 0) {
    await service.send("DELETE", `/rest/v1/projects?team_id=in.(${teams.map((team) => team.id).join(",")})`);
  }
  await service.send("DELETE", `/auth/v1/admin/users/${encodeURIComponent(caller.id)}`);
  // Another device of the account may have stored objects since the first
  // sweep; they go too. The account is gone whatever happens here, and can no
  // longer ask again, so a failure is left to the logs.
  try {
    await removeObjectsBelow(service, caller.id);
  } catch (error) {
    console.error(`the account ${caller.id} is deleted, but objects stored during its deletion may be left:`, error);
  }
}

export function accountDeletion(settings: Settings): (request: Request) => Promise<Response> {
  return serveFunction(settings, async (caller, body) => {
    if (body.confirm !== confirmWord) {
      throw FunctionFailure.badRequest(
        'The account was not deleted: the body must carry the confirmation word as "confirm"',
      );
    }
    try {
      await deleteAccount(new ServiceClient(settings), caller);
    } catch (error) {
      if (error instanceof FunctionFailure) {
        throw error;
      }
      console.error("the account could not be deleted:", error);
      throw new FunctionFailure(500, "server", "The account could not be deleted; try again later");
    }
    return json(200, { ok: true });
  });
}
