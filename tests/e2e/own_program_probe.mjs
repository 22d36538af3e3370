// A program of our own without agent code, started through dorvik-run with
// a start-up dialog first: the agent moves from that dialog to the main
// window when the dialog goes; a click whose slot warns and throws is handled by the
// program's own application object (not by the agent), and the agent keeps
// answering; keys and properties work on unnamed controls; the launcher's
// --open and --file-root reach the agent.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { findNode, okCaller, restClient, waitFor } from "./agent_client.mjs";

const call = restClient(process.env.PROBE_BASE_URL, process.env.PROBE_TOKEN);
const ok = okCaller(call);
const q = encodeURIComponent;
const forms = async () => (await ok("GET", "/components?props=text")).forms;
const find = findNode;
const output = () => readFileSync(process.env.PROBE_LOG, "utf8");

// The start-up dialog is the first window: the agent sits there at first.
const start = (await forms()).find((form) => form.class === "QDialog" && form.visible);
assert.ok(start, "the start-up dialog");
const goOn = find(start, (node) => node.properties?.text === "Go on");
assert.equal((await call("POST", `/click?name=${q(goOn.parentPath)}&async=true`)).status, 202);
// The dialog is deleted; the agent waits for the main window and moves there.
const ping = await waitFor("the agent on the main window", async () => {
  const answer = await call("GET", "/ping");
  return answer.status === 200 && answer.body.data.mainForm === "ThrowingWindow" && answer.body.data;
});
assert.equal(ping.formCount, 1);

const main = (await forms()).find((form) => form.name === "ThrowingWindow");
const button = find(main, (node) => node.class === "QPushButton");
const label = find(main, (node) => node.class === "QLabel");
const edit = find(main, (node) => node.class === "QLineEdit");
assert.equal(button.path, "ThrowingWindow.(QPushButton)[0]");

// The slot throws. A queued click runs from an event of its own, so the
// exception leaves that event and the program's own handler catches and counts.
for (const n of [1, 2]) {
  const click = await call("POST", `/click?name=${q(button.path)}&async=true`);
  assert.equal(click.status, 202, JSON.stringify(click.body));
  await waitFor(`the program's own report ${n}`, async () => output().includes(`caught: thrown from a slot (${n})`));
  const text = await ok("GET", `/property?name=${q(label.path)}&prop=text`);
  assert.equal(text.value, `caught ${n}`);
}
// The program's own warning: in /messages, and still on its standard error.
const warnings = await ok("GET", "/messages?level=warning&text=about%20to%20throw");
assert.equal(warnings.count, 2, JSON.stringify(warnings));
assert.equal(warnings.messages[0].text, "the button is about to throw");
assert.equal(output().match(/the button is about to throw/g)?.length, 2, output());
// The agent keeps answering, and says once that it cannot hook such exceptions.
await ok("GET", "/ping");
assert.equal(output().match(/Unhandled exceptions are not hooked/g)?.length, 1, output());

// The token is not left readable in the program's start environment.
const pid = (await ok("GET", "/machine")).application.processId;
assert.ok(!readFileSync(`/proc/${pid}/environ`, "latin1").includes(process.env.PROBE_TOKEN), "token in /proc/PID/environ");

await ok("POST", `/key?name=${q(edit.path)}&text=${q("typed by the agent")}`);
assert.equal((await ok("GET", `/property?name=${q(edit.path)}&prop=text`)).value, "typed by the agent");
// --open files=readonly with --file-root . : the program's directory can be
// listed, not written.
const listing = await ok("GET", "/directory?path=");
assert.ok(JSON.stringify(listing).includes("ThrowingProgram"), JSON.stringify(listing).slice(0, 300));
const write = await call("PUT", `/file?path=${q("probe-was-here.txt")}`, "no");
assert.equal(write.status, 405, JSON.stringify(write.body));
assert.match(write.body.error, /^Information only: PUT \/file would change something\./);

console.log("own program: the agent moved to the main window, the program handled its exceptions");
