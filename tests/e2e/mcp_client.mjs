// The official MCP TypeScript SDK client against the running program over
// Streamable HTTP: connect, list the tools, call ping, get_time and
// get_screenshot (whose PNG is walked chunk by chunk and inflated here), and
// click the New button by the ref a snapshot gave it.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import assert from "node:assert/strict";
import { checkPng } from "./agent_client.mjs";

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

// The main form's picture: a text block with its size and an image block.
const shot = await client.callTool({ name: "get_screenshot", arguments: { name: "MainForm" } });
assert.equal(shot.isError, false, JSON.stringify(shot).slice(0, 300));
assert.equal(shot.content.length, 2);
assert.equal(shot.content[0].type, "text");
const reported = JSON.parse(shot.content[0].text);
assert.equal(shot.content[1].type, "image");
assert.equal(shot.content[1].mimeType, "image/png");
const png = checkPng(Buffer.from(shot.content[1].data, "base64"));
assert.deepEqual(png, { width: reported.width, height: reported.height });
// The form is 1120x700; a window manager's frame may add to it.
assert.ok(png.width >= 1120 && png.height >= 700, `picture of ${png.width}x${png.height}`);
console.log(`get_screenshot: ${png.width}x${png.height}, ${shot.content[1].data.length} characters of Base64`);

// The snapshot's ref of the New button stands in for its name: a click adds an article.
const articles = async () => {
  const data = await client.callTool({ name: "get_dataset", arguments: { name: "StockData.cdsArticle", max: 1 } });
  assert.equal(data.isError, false, JSON.stringify(data).slice(0, 300));
  return data.structuredContent.recordCount;
};
const snapshot = await client.callTool({ name: "snapshot", arguments: { form: "MainForm" } });
assert.equal(snapshot.isError, false, JSON.stringify(snapshot).slice(0, 300));
const { text, elements, truncated } = snapshot.structuredContent;
assert.equal(truncated, false);
assert.equal(text.split("\n").length, elements);
const newButton = /^\s*- button "New"[^\n]*\[ref=(e\d+)\]/m.exec(text);
assert.ok(newButton, `the New button's line in\n${text}`);
const before = await articles();
const click = await client.callTool({ name: "click", arguments: { ref: newButton[1] } });
assert.equal(click.isError, false, JSON.stringify(click));
assert.equal(click.structuredContent.class, "QPushButton");
assert.equal(await articles(), before + 1);
console.log(`snapshot: ${elements} elements in ${text.length} characters; click on ${newButton[1]} made ${before + 1} articles`);

await client.close();
console.log(`MCP client: ${server.name} ${server.version}, ${tools.length} tools, ping and get_time answered`);
