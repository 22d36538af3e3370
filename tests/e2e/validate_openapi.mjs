// Fetches the running program's OpenAPI document and validates it against
// the OpenAPI schema and rules.
import SwaggerParser from "@apidevtools/swagger-parser";

const base = process.env.DEMO_BASE_URL;
const response = await fetch(`${base}/openapi.json`, {
  headers: { Authorization: `Bearer ${process.env.STOCKMANAGER_TOKEN}` },
});
if (response.status !== 200) {
  console.error(`GET /openapi.json answered ${response.status}`);
  process.exit(1);
}

let document;
try {
  document = await response.json();
} catch (error) {
  console.error(`not JSON: ${error.message}`);
  process.exit(1);
}

try {
  const api = await SwaggerParser.validate(document);
  const operations = Object.values(api.paths).reduce((n, item) => n + Object.keys(item).length, 0);
  console.log(`valid OpenAPI ${api.openapi}: ${Object.keys(api.paths).length} paths, ${operations} operations`);
} catch (error) {
  console.error(`invalid: ${error.message}`);
  process.exit(1);
}
