// The official MCP TypeScript SDK client against the running program over
// Streamable HTTP: connect, list the tools, call ping, get_time and
// get_screenshot (whose PNG is walked chunk by chunk and inflated here).
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import assert from "node:assert/strict";
import { inflateSync } from "node:zlib";

// Checks a PNG's structure and returns its size: the signature, every
// chunk's CRC, and IDAT data that inflates to exactly the filtered rows.
function checkPng(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], "PNG signature");
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    for (let k = 0; k < 8; k++) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
    return n >>> 0;
  });
  const crc = (data) => {
    let c = 0xffffffff;
    for (const b of data) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  let at = 8, width = 0, height = 0, colourType = 0;
  const idat = [];
  for (;;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    assert.equal(bytes.readUInt32BE(at + 8 + length), crc(bytes.subarray(at + 4, at + 8 + length)), `CRC of ${type}`);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      colourType = data[9];
      assert.equal(data[8], 8, "8 bits per sample");
    } else if (type === "IDAT") idat.push(data);
    at += 12 + length;
    if (type === "IEND") break;
  }
  assert.equal(at, bytes.length, "nothing after IEND");
  const channels = { 2: 3, 6: 4 }[colourType];
  assert.ok(channels, `colour type ${colourType}`);
  assert.equal(inflateSync(Buffer.concat(idat)).length, height * (1 + width * channels), "inflated rows");
  return { width, height };
}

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

await client.close();
console.log(`MCP client: ${server.name} ${server.version}, ${tools.length} tools, ping and get_time answered`);
