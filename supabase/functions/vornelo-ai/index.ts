import { aiRelay } from "./relay.ts";

Deno.serve(aiRelay((name) => Deno.env.get(name)));
