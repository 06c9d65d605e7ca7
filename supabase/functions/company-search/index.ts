import { companySearch } from "./search.ts";

Deno.serve(companySearch((name) => Deno.env.get(name)));
