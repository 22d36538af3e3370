// Qt Designer's widget box, unmodified, through dorvik-run, as an item
// view: its categories and the entries of the lists the categories hold, a
// search through those lists, and a category collapsed and expanded again.
import assert from "node:assert/strict";
import { findNode, okCaller, restClient, waitFor } from "./agent_client.mjs";

const call = restClient(process.env.PROBE_BASE_URL, process.env.PROBE_TOKEN);
const ok = okCaller(call);
const q = encodeURIComponent;
const find = findNode;

const main = (await ok("GET", "/components")).forms.find((form) => form.class.endsWith("MainWindow"));
assert.ok(main, "a main window among the forms");
const tree = find(main, (node) => node.class.endsWith("WidgetBoxTreeWidget"));
assert.ok(tree, "the widget box's tree");
const box = q(tree.parentPath);

// The categories, then a category's entries read through its list.
const categories = await ok("GET", `/items?name=${box}&limit=100`);
const titles = categories.rows.map((row) => row.cells[0]);
for (const title of ["Layouts", "Buttons", "Containers"]) assert.ok(titles.includes(title), `${title} in ${titles}`);
const buttons = categories.rows[titles.indexOf("Buttons")];
assert.equal(buttons.expandable, true);
const entries = await ok("GET", `/items?name=${box}&parent=Buttons&deep=true`);
const names = entries.rows.map((row) => row.cells[0]);
assert.ok(names.includes("Push Button") && names.includes("Check Box"), `Buttons holds ${names}`);
console.log(`widget box ${tree.parentPath}: ${titles.length} categories, Buttons holds ${names.join(", ")}`);

// The search goes into the lists.
const found = await ok("GET", `/items/find?name=${box}&text=${q("Push Button")}&match=exact&deep=true`);
assert.equal(found.count, 1, JSON.stringify(found));
assert.equal(found.matches[0].path, `${buttons.row}/${names.indexOf("Push Button")}`);

// Designer starts with its modal New Form dialog: nothing behind it is operated.
const behind = await call("POST", `/item?name=${box}&path=Buttons&op=collapse`);
assert.equal(behind.status, 409);
assert.match(behind.body.error, /behind a modal dialog/);
const forms = async () => (await ok("GET", "/components")).forms;
const newForm = (await forms()).find((form) => form.class === "NewForm" && form.visible);
assert.ok(newForm, "the New Form dialog of the start");
await ok("POST", `/key?name=${q(newForm.path)}&key=Escape`);
await waitFor("the New Form dialog to close", async () => !(await forms()).some((f) => f.class === "NewForm" && f.visible));

// Collapsing and expanding the category shows in what /items reports.
for (const [op, expanded] of [["collapse", false], ["expand", true]]) {
  const done = await ok("POST", `/item?name=${box}&path=Buttons&op=${op}`);
  assert.equal(done.expanded, expanded, op);
  const row = (await ok("GET", `/items?name=${box}&limit=100`)).rows[buttons.row];
  assert.equal(row.expanded, expanded, `after ${op}`);
}
