// Qt Designer, unmodified, started through dorvik-run: the probe's agent
// names it, lists its main window and widget box, takes a picture of the
// main window, opens a dialog from a toolbar button of a menu action, types
// into the dialog's line edit and reads the text back, gives a snapshot of
// the main window whose ref of that button opens the dialog again, lists
// the menu bar and chooses File/New... and View/Widget Box by their path,
// answers the MCP SDK client (its snapshot and click tools too), and ending
// the launcher ends Designer.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import assert from "node:assert/strict";
import { checkPng, restClient, waitFor } from "./agent_client.mjs";

const base = process.env.PROBE_BASE_URL;
const call = restClient(base, process.env.PROBE_TOKEN);
const ok = async (method, path) => {
  const answer = await call(method, path);
  assert.equal(answer.status, 200, `${method} ${path}: ${JSON.stringify(answer.body).slice(0, 300)}`);
  return answer.body.data;
};
const q = encodeURIComponent;

// Every form with its tree.
const forms = async () => (await ok("GET", "/components")).forms;
function find(node, test) {
  if (test(node)) return node;
  for (const child of node.children ?? []) {
    const found = find(child, test);
    if (found) return found;
  }
  return null;
}

const ping = await ok("GET", "/ping");
assert.equal(ping.application, "designer");

// The main window and its widget box (a dock widget with the box inside).
const main = (await forms()).find((form) => form.class.endsWith("MainWindow"));
assert.ok(main, "a main window among the forms");
assert.equal(ping.mainForm, main.name, "the agent sits on the main window");
const widgetBox = find(main, (node) => node.class.endsWith("::WidgetBox"));
assert.ok(widgetBox, "the widget box in the main window");
console.log(`main window ${main.path} (${main.class}), widget box ${widgetBox.parentPath}`);

// The main window's picture at its size.
const shot = await call("GET", `/screenshot?name=${q(main.path)}&raw=true`);
assert.equal(shot.status, 200);
const size = checkPng(shot.body);
const window = await ok("GET", `/window?name=${q(main.path)}`);
assert.deepEqual(size, { width: window.bounds.width, height: window.bounds.height });

// Designer starts with its "New Form" dialog; its Close button is unnamed and
// addressed by its place.
async function closeNewForm() {
  const newForm = (await ok("GET", "/components?name=NewForm&props=text")).forms.find((form) => form.visible);
  assert.ok(newForm, "the New Form dialog");
  const close = find(newForm, (node) => node.class === "QPushButton" && node.properties?.text === "&Close");
  assert.ok(close, "the Close button of the New Form dialog");
  await ok("POST", `/click?name=${q(close.parentPath)}`);
  await waitFor("the New Form dialog to close", async () => !(await forms()).some((f) => f.class === "NewForm" && f.visible));
}
await closeNewForm();

// File > Open from its toolbar button: a modal file dialog, so the click is queued.
const toolbar = await ok("GET", `/components?name=${q(main.path)}&props=text`);
const open = find(toolbar.forms[0], (node) => node.class === "QToolButton" && node.properties?.text === "Open");
assert.ok(open, "the Open button of the file toolbar");
assert.equal((await call("POST", `/click?name=${q(open.parentPath)}&async=true`)).status, 202);
const dialog = await waitFor("the file dialog", async () => (await forms()).find((f) => f.class === "QFileDialog" && f.visible));
const edit = find(dialog, (node) => node.class === "QLineEdit" && node.name === "fileNameEdit");
assert.ok(edit, "the file name edit of the dialog");
await ok("POST", `/key?name=${q(edit.parentPath)}&text=${q("probe-form.ui")}`);
const typed = await ok("GET", `/property?name=${q(edit.parentPath)}&prop=text`);
assert.equal(typed.value, "probe-form.ui");
await ok("POST", `/key?name=${q(dialog.path)}&key=Escape`);
await waitFor("the file dialog to close", async () => !(await forms()).some((f) => f.class === "QFileDialog" && f.visible));

// The snapshot of the main window: within its default limit of 16 KB, far
// smaller than the component tree, with the Open button of the file toolbar
// on a line of its own.
const refIn = (line) => /\[ref=(e\d+)\]/.exec(line)?.[1];
const snapshot = await ok("GET", `/snapshot?form=${q(main.name)}`);
const snapshotBytes = Buffer.byteLength(snapshot.text);
const treeBytes = (await (await fetch(`${base}/components?name=${q(main.path)}`, {
  headers: { Authorization: `Bearer ${process.env.PROBE_TOKEN}` },
})).arrayBuffer()).byteLength;
const count = (node) => 1 + (node.children ?? []).reduce((sum, child) => sum + count(child), 0);
console.log(
  `main window: snapshot text ${snapshotBytes} bytes, ${snapshot.elements} elements; ` +
    `/components ${treeBytes} bytes, ${count(toolbar.forms[0])} components`,
);
assert.equal(snapshot.truncated, false);
assert.ok(snapshotBytes <= 16 * 1024, `a snapshot of ${snapshotBytes} bytes`);
assert.equal(snapshot.text.split("\n").length, snapshot.elements);
const openLines = snapshot.text.split("\n").filter((line) => /^\s*- button "Open\b/.test(line));
assert.equal(openLines.length, 1, `one Open button in\n${snapshot.text}`);
const openRef = refIn(openLines[0]);
assert.ok(openRef, openLines[0]);

// A click on the ref opens the modal file dialog (queued); a snapshot of
// every form shows it first. Escape to its ref closes it again.
async function closeFileDialog() {
  const all = await waitFor("the file dialog first in the snapshot", async () => {
    const answer = await ok("GET", "/snapshot?all=true");
    return /^- dialog .*\[modal\]/.test(answer.text.split("\n")[0]) && answer;
  });
  const dialogLine = all.text.split("\n")[0];
  assert.ok(all.text.includes(openLines[0].trim()), "the main window follows the dialog");
  await ok("POST", `/key?ref=${refIn(dialogLine)}&key=Escape`);
  await waitFor("the file dialog to close", async () => !(await forms()).some((f) => f.class === "QFileDialog" && f.visible));
  return dialogLine;
}
assert.equal((await call("POST", `/click?ref=${openRef}&async=1`)).status, 202);
console.log(`the Open button ${openLines[0].trim()} opened ${await closeFileDialog()}`);

// Menus by the captions a person reads. Designer's File entries belong to a
// plain object outside every window, so /actions misses them; the menu bar
// reaches them. File/New... opens the New Form dialog, and the answer,
// settled, reports it; the dialog closes again by its Close button.
const menus = await ok("GET", "/menus");
console.log(`menu bar of ${menus.form}: ${menus.menuBar.map((title) => title.caption).join(", ")}`);
const fileMenu = menus.menuBar.find((title) => title.caption === "File");
assert.ok(fileMenu, `a File menu in ${JSON.stringify(menus.menuBar.map((title) => title.caption))}`);
for (const caption of ["New...", "Open...", "Save"])
  assert.ok(fileMenu.entries.some((entry) => entry.caption === caption), `File/${caption} in ${JSON.stringify(fileMenu.entries)}`);
const chosen = await ok("POST", "/menu?path=file/new&settle=500");
assert.equal(chosen.path, "File/New...");
assert.ok(chosen.effects.opened.some((win) => win.class === "NewForm" && win.modal), JSON.stringify(chosen.effects));
await closeNewForm();
// View/Widget Box is a checkable entry: chosen, the widget box's dock hides
// as it does by hand, and chosen again it shows again.
const widgetBoxEntry = async () =>
  (await ok("GET", "/menus")).menuBar.find((title) => title.caption === "View").entries.find((entry) => entry.caption === "Widget Box");
assert.equal((await widgetBoxEntry()).checked, true);
const dockOf = async () => find((await forms()).find((form) => form.name === main.name), (node) => node.class === "QDockWidget" && find(node, (inner) => inner.class.endsWith("::WidgetBox")));
assert.equal((await dockOf()).visible, true);
await ok("POST", "/menu?path=View/Widget%20Box&settle=300");
await waitFor("the widget box to hide", async () => (await dockOf()).visible === false);
assert.equal((await widgetBoxEntry()).checked, false);
await ok("POST", "/menu?path=View/Widget%20Box&settle=300");
await waitFor("the widget box to show again", async () => (await dockOf()).visible === true);
console.log("File/New... opened the New Form dialog; View/Widget Box hid and showed the widget box");

// The MCP SDK client: the tools, and get_property.
const transport = new StreamableHTTPClientTransport(new URL(`${base}/mcp`), {
  requestInit: { headers: { Authorization: `Bearer ${process.env.PROBE_TOKEN}` } },
});
const client = new Client({ name: "dorvik-probe-e2e", version: "1.0.0" });
await client.connect(transport);
const { tools } = await client.listTools();
for (const expected of ["ping", "get_components", "get_property", "click", "send_keys"])
  assert.ok(tools.some((tool) => tool.name === expected), `tools/list names ${expected}`);
const title = await client.callTool({ name: "get_property", arguments: { name: main.path, prop: "windowTitle" } });
assert.equal(title.isError, false, JSON.stringify(title));
assert.match(title.structuredContent.value, /Qt Designer/);
// The snapshot tool, and a click by the ref it gives.
const toolSnapshot = await client.callTool({ name: "snapshot", arguments: { form: main.name } });
assert.equal(toolSnapshot.isError, false, JSON.stringify(toolSnapshot).slice(0, 300));
assert.ok(toolSnapshot.structuredContent.text.includes(openLines[0]), "the same Open line over MCP");
const toolClick = await client.callTool({ name: "click", arguments: { ref: openRef, async: true } });
assert.equal(toolClick.isError, false, JSON.stringify(toolClick));
await closeFileDialog();
await client.close();

// Ending the launcher ends Designer.
const machine = await ok("GET", "/machine");
const designerPid = machine.application.processId;
const launcherPid = Number(process.env.PROBE_LAUNCHER_PID);
assert.notEqual(designerPid, launcherPid, "the program runs as the launcher's child");
const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};
process.kill(launcherPid, "SIGTERM");
await waitFor("Designer to end", async () => !alive(designerPid) && !alive(launcherPid));
console.log(`Designer ${designerPid} ended with its launcher; ${tools.length} tools over MCP`);
