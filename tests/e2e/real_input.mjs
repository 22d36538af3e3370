// Windows, the real pointer and keys against the running demo under X11 with
// a window manager: a click through real input presses a button; a window of
// another program placed over a control takes the click instead, while keys
// still reach the covered control; the main form is minimized, restored and
// brought to the front.
// Usage: node real_input.mjs PATH_TO_COVER_WINDOW
import { execFile, spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import { createInterface } from "node:readline";
import { promisify } from "node:util";

// xwininfo (x11-utils) tells where the X server has a window; skipped (77) without it.
if (spawnSync("xwininfo", ["-version"]).error) {
  console.log("skipped: xwininfo is not installed");
  process.exit(77);
}

const base = process.env.DEMO_BASE_URL;
const coverProgram = process.argv[2];
const failures = [];
const covers = [];

async function call(method, path) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: { Authorization: `Bearer ${process.env.STOCKMANAGER_TOKEN}` },
  });
  const body = await response.json();
  return { status: response.status, body };
}

function check(condition, what, detail) {
  console.log(`${condition ? "ok  " : "FAIL"} ${what}`);
  if (!condition) failures.push(`${what}: ${JSON.stringify(detail)}`);
}

async function expectOk(method, path, status = 200) {
  const answer = await call(method, path);
  check(answer.status === status, `${method} ${path} -> ${status}`, answer);
  return answer.body.data;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(condition, ms = 5000) {
  for (const deadline = Date.now() + ms; Date.now() < deadline; await sleep(50))
    if (await condition()) return true;
  return await condition();
}

async function property(name, prop) {
  return (await call("GET", `/property?name=${name}&prop=${prop}`)).body.data?.value;
}

const onDemoScreen = { ...process.env, DISPLAY: process.env.DEMO_DISPLAY, XAUTHORITY: process.env.DEMO_XAUTHORITY };

// Where the X server has a window: real input lands there.
async function serverPlace(handle) {
  const { stdout } = await promisify(execFile)("xwininfo", ["-id", String(handle)], { env: onDemoScreen });
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(stdout)?.[1]);
  return { x: field("Absolute upper-left X"), y: field("Absolute upper-left Y"), width: field("Width"),
    height: field("Height") };
}

// The window manager places a window it restores after Qt has been told it
// is shown: real input goes where the X server has the window, the agent aims
// where Qt has it (the form's geometry). They agree once the window manager is done.
async function settled() {
  const form = (await call("GET", "/window")).body.data ?? {};
  const server = await serverPlace(form.handle);
  const qt = {};
  for (const name of Object.keys(server))
    qt[name] = Number((await call("GET", `/property?name=${form.form}&sub=geometry&prop=${name}`)).body.data?.value);
  const agrees = Object.keys(server).every((name) => server[name] === qt[name]);
  return { agrees, server, qt };
}

// Another program's window over the control's centre; resolves once it is on the screen.
async function coverControl(name) {
  const centre = await expectOk("POST", `/mouse?name=${name}`);
  const child = spawn(coverProgram, [centre.x - 20, centre.y - 8, 40, 16].map(String), {
    env: onDemoScreen,
    stdio: ["ignore", "pipe", "inherit"],
  });
  covers.push(child);
  const cover = { presses: 0, mapped: false };
  Object.defineProperty(cover, "child", { value: child }); // left out of reports
  createInterface({ input: child.stdout }).on("line", (line) => {
    if (line === "mapped") cover.mapped = true;
    if (line.startsWith("press")) cover.presses += 1;
  });
  check(await until(() => cover.mapped), `a window of another program covers ${name}`, {});
  await sleep(200); // the window manager settles its stacking
  return cover;
}

async function uncover(cover) {
  cover.child.kill();
  await once(cover.child, "exit");
  covers.splice(covers.indexOf(cover.child), 1);
  await sleep(200);
}

try {
  // Window states and the front.
  const main = await expectOk("GET", "/window");
  check(main.state === "normal" && main.visible === true, "the main form is shown normally", main);
  const minimized = await expectOk("POST", "/window?state=minimized");
  check(minimized.state === "minimized", "POST state=minimized minimizes the main form", minimized);
  const restored = await expectOk("POST", "/window?state=normal&foreground=true");
  check(restored.state === "normal" && restored.foreground === true, "restored and in front", restored);

  // A real click on a button runs its action.
  await expectOk("POST", "/click?name=btnLog");
  check(await until(async () => (await settled()).agrees), "the restored window is where Qt has it",
    await settled());
  await expectOk("POST", "/mouse?name=btnClear&click=left");
  const firstLine = async () => ((await property("memLog", "plainText")) ?? "").split("\n")[0];
  check(await until(async () => (await firstLine()).endsWith("Log cleared.")), "btnClear pressed by real input",
    await firstLine());

  // Another program's window over a button takes the click: the about box does not open.
  const cover = await coverControl("btnAbout");
  await expectOk("POST", "/mouse?name=btnAbout&click=left");
  check(await until(() => cover.presses === 1), "the covering window received the click", cover);
  await sleep(300);
  const about = await call("GET", "/window?name=AboutForm");
  check(about.status === 404, "the covered button was not pressed", about);

  // Uncovered, the same click opens the about box, which a standing answer closes.
  await uncover(cover);
  await expectOk("POST", "/dialogs?answer=ok&name=AboutForm&times=1");
  await expectOk("POST", "/mouse?name=btnAbout&click=left");
  const caught = async () => (await call("GET", "/dialogs")).body.data;
  check(await until(async () => (await caught()).count === 1), "the about box was answered", await caught());
  const entry = (await caught()).caught[0] ?? {};
  check(entry.formClass === "TAboutForm" && entry.answer === "ok", "the log names the about box", entry);
  check((await call("GET", "/window?name=AboutForm")).status === 404, "the about box has closed", {});

  // Keys do not go through the screen: they reach a covered edit.
  await expectOk("POST", "/click?name=btnArticles");
  await coverControl("edtSearch");
  const typed = await expectOk("POST", "/key?name=edtSearch&text=xyz");
  check(typed.delivery === "control", "keys delivered to the control", typed);
  check((await property("edtSearch", "text")) === "xyz", "the covered edit holds the typed text",
    await property("edtSearch", "text"));
  await expectOk("POST", "/key?name=edtSearch&key=Backspace");
  check((await property("edtSearch", "text")) === "xy", "Backspace reaches it too", await property("edtSearch", "text"));
} catch (error) {
  failures.push(`${error.stack}`);
} finally {
  for (const child of covers) {
    child.kill();
    await once(child, "exit");
  }
}

if (failures.length) {
  console.error(failures.join("\n"));
  process.exit(1);
}
