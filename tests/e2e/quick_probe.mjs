// Our Qt Quick program through dorvik-run, in a Quick window of its own or in
// a widget of a widgets window (QUICK_HOST: its class, QQuickWidget or
// QWindowContainer): the items with
// their QML ids and types in the tree, a property read and written, a click
// and keys by events, the window's picture, the snapshot, a modal popup
// refusing a click beneath it, and the MCP SDK client calling get_property.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import assert from "node:assert/strict";
import { checkPng, decodePng, findNode, okCaller, restClient } from "./agent_client.mjs";

const base = process.env.PROBE_BASE_URL;
const call = restClient(base, process.env.PROBE_TOKEN);
const ok = okCaller(call);
const q = encodeURIComponent;
const hostClass = process.env.QUICK_HOST;
const inWidget = Boolean(hostClass);

// The Quick items sit below the Quick window, or below the widget showing them.
const { forms } = await ok("GET", "/components");
const form = forms.find((f) => f.visible);
assert.ok(form, JSON.stringify(forms).slice(0, 300));
const root = inWidget ? findNode(form, (node) => node.class === hostClass) : form;
assert.ok(root, `the ${hostClass} in the widgets window`);
if (!inWidget) assert.deepEqual([form.class, form.name], ["Main", "mainWindow"]);
for (const [id, type] of [
  ["nameField", "TextField"],
  ["copyButton", "Button"],
  ["echoLabel", "Label"],
  ["agreeBox", "CheckBox"],
  ["colourBox", "ComboBox"],
  ["popupButton", "Button"],
  ["entryList", "ListView"],
]) {
  const node = findNode(root, (n) => n.name === id);
  assert.ok(node, `${id} below ${root.path}`);
  assert.equal(node.class, type, id);
  assert.match(node.cppClass, /^(Q|\w+_QMLTYPE_)/, `${id}: the C++ class stays readable`);
  assert.ok(node.path.startsWith(`${root.path}.`) && node.path.endsWith(`.${id}`), node.path);
  assert.ok(node.bounds.width > 0 && node.bounds.onScreen, `${id} on the screen: ${JSON.stringify(node.bounds)}`);
}
assert.equal((await ok("GET", "/property?name=entryList&prop=count")).value, "50");
// The catalogue holds the items and the popup a QML file declares.
const { objects } = await ok("GET", "/objects");
for (const [id, type, visual] of [["copyButton", "Button", true], ["notePopup", "Popup", false]])
  assert.ok(objects.some((o) => o.name === id && o.class === type && o.visual === visual), `${id} in /objects`);

// The field's text read and written through the meta-object; the button
// copies it into the label; keys type into the field.
assert.equal((await ok("GET", "/property?name=nameField&prop=text")).value, "");
await ok("POST", `/property?name=nameField&prop=text&value=${q("written")}`);
await ok("POST", "/click?name=copyButton");
assert.equal((await ok("GET", "/property?name=echoLabel&prop=text")).value, "written");
await ok("POST", `/key?name=nameField&text=${q(" and typed")}`);
assert.equal((await ok("GET", "/property?name=nameField&prop=text")).value, "written and typed");
await ok("POST", "/click?name=agreeBox");
assert.equal((await ok("GET", "/property?name=agreeBox&prop=checked")).value, "True");

// The window's picture: its size, and not one colour.
const windowName = inWidget ? form.name : "mainWindow";
const shot = await call("GET", `/screenshot?name=${q(windowName)}&raw=1`);
assert.equal(shot.status, 200, JSON.stringify(shot.body).slice(0, 300));
const size = checkPng(shot.body);
if (!inWidget) assert.deepEqual([size.width, size.height], [form.bounds.width, form.bounds.height]);
const { pixels } = decodePng(shot.body);
assert.ok(new Set(pixels).size > 1, "the picture is not blank");
if (!inWidget) {
  const win = await ok("GET", "/window");
  assert.deepEqual([win.form, win.class, win.caption], ["mainWindow", "Main", "Quick Program"]);
}

// The snapshot: roles and names from Qt Quick's accessibility; a click by ref.
const lines = (await ok("GET", "/snapshot")).text.split("\n");
for (const expected of [/^\s*- textbox "nameField" value="written and typed" \[ref=e\d+\]/, /^\s*- button "Copy" \[ref=e\d+\]/,
  /^\s*- checkbox "Agree" \[checked\] \[ref=e\d+\]/, /^\s*- combobox "colourBox" value="Red" \[ref=e\d+\]/,
  /^\s*- list "entryList" items=50 \[ref=e\d+\]/])
  assert.ok(lines.some((line) => expected.test(line)), `${expected} in\n${lines.join("\n")}`);
const popupRef = lines.find((line) => line.includes('button "Open popup"')).match(/ref=(e\d+)/)[1];

// A modal popup blocks a click beneath it; once closed, the click goes through.
await ok("POST", `/click?ref=${popupRef}`);
await ok("GET", "/wait?name=notePopup&state=visible&timeout=5000");
assert.ok((await ok("GET", "/snapshot")).text.includes('dialog "notePopup" [modal]'), "the popup in the snapshot");
const blocked = await call("POST", "/click?name=copyButton");
assert.equal(blocked.status, 409, JSON.stringify(blocked.body));
assert.equal(blocked.body.error, "Control copyButton is behind a modal dialog (notePopup) - answer that first");
await ok("POST", "/click?name=closePopupButton");
await ok("GET", "/wait?name=notePopup&state=hidden&timeout=5000");
await ok("POST", "/click?name=copyButton");

// The MCP SDK client: the tools, and get_property on an item.
const transport = new StreamableHTTPClientTransport(new URL(`${base}/mcp`), {
  requestInit: { headers: { Authorization: `Bearer ${process.env.PROBE_TOKEN}` } },
});
const client = new Client({ name: "dorvik-quick-e2e", version: "1.0.0" });
await client.connect(transport);
const { tools } = await client.listTools();
for (const expected of ["get_components", "get_property", "click", "send_keys"])
  assert.ok(tools.some((tool) => tool.name === expected), `tools/list names ${expected}`);
const text = await client.callTool({ name: "get_property", arguments: { name: "echoLabel", prop: "text" } });
assert.equal(text.isError, false, JSON.stringify(text));
assert.equal(text.structuredContent.value, "written and typed");
await client.close();
console.log(`Qt Quick ${inWidget ? `in a ${hostClass}` : "window"}: ${tools.length} tools over MCP`);
