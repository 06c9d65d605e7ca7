import { accountDeletion } from "./deletion.ts";

Deno.serve(accountDeletion((name) => Deno.env.get(name)));
