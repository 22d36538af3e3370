// The official MCP TypeScript SDK client against the running program over
// Streamable HTTP: connect, list the tools, call ping and get_time.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import assert from "node:assert/strict";

const transport = new StreamableHTTPClientTransport(new URL(`${process.env.DEMO_BASE_URL}/mcp`), {
  requestInit: { headers: { Authorization: `Bearer ${process.env.STOCKMANAGER_TOKEN}` } },
});
const client = new Client({ name: "dorvik-e2e", version: "1.0.0" });
await client.connect(transport);

const server = client.getServerVersion();
assert.equal(server.name, "DorvikAgent");
assert.match(client.getInstructions() ?? "", /a running Qt application/);

const { tools } = await client.listTools();
const names = tools.map((tool) => tool.name);
for (const expected of ["ping", "get_time", "get_components", "get_property", "set_property"])
  assert.ok(names.includes(expected), `tools/list names ${expected}`);
assert.ok(!names.includes("read_file"), "file tools are closed by default");

const ping = await client.callTool({ name: "ping", arguments: {} });
assert.equal(ping.isError, false, JSON.stringify(ping));
assert.equal(typeof ping.structuredContent.application, "string");
assert.equal(ping.content[0].type, "text");

const time = await client.callTool({ name: "get_time" });
console.log(`get_time: isError=${time.isError} ${time.content[0].text.slice(0, 120)}`);
assert.equal(time.content[0].type, "text");
assert.equal(time.isError, false, JSON.stringify(time));
assert.equal(typeof time.structuredContent.utcOffsetMinutes, "number");
assert.match(time.structuredContent.utc, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

const unknown = await client.callTool({ name: "ping", arguments: { extra: 1 } });
assert.equal(unknown.isError, true);
assert.match(unknown.content[0].text, /Unknown argument extra - this tool takes none\./);

await client.close();
console.log(`MCP client: ${server.name} ${server.version}, ${tools.length} tools, ping and get_time answered`);
