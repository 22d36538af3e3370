// A program that ends while 64 clients are in the middle of requests: through
// /terminate, through its own quit (its last window closed), and with its
// launcher killed outright. The program must end (with exit code 0 where it
// ends by itself), and every client must get an answer or a closed
// connection, never a request that hangs.
// Usage: node ending_under_load.mjs DORVIK_RUN PROGRAM
// PROBE_PRELOAD (a sanitizer's runtime) goes before the probe.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import http from "node:http";

const [launcher, program] = process.argv.slice(2);
assert.ok(launcher && program, "usage: node ending_under_load.mjs DORVIK_RUN PROGRAM");

const Clients = 64;
// Longer than any answer may take; a request still open then hangs.
const HangMs = 20000;
const token = `load-${process.pid}-${Math.random().toString(16).slice(2)}`;

function start() {
  const env = { ...process.env, QT_QPA_PLATFORM: "offscreen" };
  if (process.env.PROBE_PRELOAD) env.LD_PRELOAD = process.env.PROBE_PRELOAD;
  const child = spawn(launcher, ["--port", "0", "--token", token, "--open", "lifecycle", program], {
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal, at: Date.now() })));
  const port = new Promise((resolve, reject) => {
    const look = (chunk) => {
      output += chunk;
      const found = /REST service started: http:\/\/127\.0\.0\.1:(\d+)/.exec(output);
      if (found) resolve(Number(found[1]));
    };
    child.stdout.on("data", look);
    child.stderr.on("data", look);
    exited.then(() => reject(new Error(`ended before its agent started:\n${output}`)));
    setTimeout(() => reject(new Error(`no agent within 40 s:\n${output}`)), 40000).unref();
  });
  return { child, exited, port, output: () => output };
}

// What each kind of request is, and how many of each ended how.
const paths = [
  "/ping",
  "/components?props=1",
  "/screenshot?name=ThrowingWindow&raw=true",
  // Held open on the connection thread until the program goes.
  "/wait?name=ThrowingWindow&prop=windowTitle&value=never&timeout=15000",
];

// One request; resolves with the status, rejects on a closed connection or
// after HangMs.
function request(agent, base, method, path) {
  return new Promise((resolve, reject) => {
    const req = http.request(base + path, { method, agent, headers: { Authorization: `Bearer ${token}` } }, (res) => {
      res.on("data", () => {});
      res.on("end", () => resolve(res.statusCode));
      res.on("error", reject);
    });
    req.setTimeout(HangMs, () => req.destroy(Object.assign(new Error("hung"), { name: "TimeoutError" })));
    req.on("error", reject);
    req.end();
  });
}

// Each client has a connection of its own, kept alive, as test clients do.
// Client 0 asks only quick questions: the end goes over its connection (a
// 65th would be over the connection limit), never queued behind a wait.
async function load(base, stop) {
  const seen = { answered: {}, closed: 0, hung: 0 };
  const agents = Array.from({ length: Clients }, () => new http.Agent({ keepAlive: true, maxSockets: 1 }));
  const client = async (index) => {
    const own = index === 0 ? paths.slice(0, -1) : paths;
    for (let round = 0; !stop.now; round++) {
      try {
        const status = await request(agents[index], base, "GET", own[(index + round) % own.length]);
        seen.answered[status] = (seen.answered[status] ?? 0) + 1;
      } catch (error) {
        if (error.name === "TimeoutError") seen.hung++;
        else seen.closed++;
        if (stop.ended) return;
      }
    }
  };
  const all = Promise.all(agents.map((_, i) => client(i)));
  return {
    seen,
    call: (method, path) => request(agents[0], base, method, path),
    done: all.finally(() => agents.forEach((agent) => agent.destroy())),
  };
}

async function scenario(name, end) {
  const started = Date.now();
  const run = start();
  const port = await run.port;
  console.log(`${name}: agent up after ${Date.now() - started} ms`);
  const base = `http://127.0.0.1:${port}`;
  const stop = { now: false, ended: false };
  const { seen, call, done } = await load(base, stop);
  await new Promise((resolve) => setTimeout(resolve, 1500)); // every client mid-way
  const endedAt = Date.now();
  await end(call, run);
  const exit = await Promise.race([
    run.exited,
    new Promise((resolve) => setTimeout(() => resolve(null), HangMs).unref()),
  ]);
  stop.ended = true;
  stop.now = true;
  if (!exit) run.child.kill("SIGKILL");
  await done;
  console.log(`${name}: clients done ${Date.now() - endedAt} ms after the end began`);
  console.log(`${name}: ended after ${exit ? exit.at - endedAt : "-"} ms, exit ${JSON.stringify(exit)}, clients ${JSON.stringify(seen)}`);
  assert.ok(exit, `${name}: the program did not end:\n${run.output().slice(-3000)}`);
  assert.equal(seen.hung, 0, `${name}: requests hung`);
  assert.ok(Object.values(seen.answered).reduce((a, b) => a + b, 0) > Clients, `${name}: the load did not run`);
  return { exit, output: run.output() };
}


{
  const { exit } = await scenario("terminate", async (call) => {
    assert.equal(await call("POST", "/terminate?force=true"), 202);
  });
  assert.deepEqual([exit.code, exit.signal], [0, null]);
}
{
  const { exit } = await scenario("own quit", async (call) => {
    assert.equal(await call("POST", "/invoke?name=ThrowingWindow&method=close()"), 200);
  });
  assert.deepEqual([exit.code, exit.signal], [0, null]);
}
{
  let programPid = 0;
  await scenario("launcher killed", async (call, run) => {
    const children = readFileSync(`/proc/${run.child.pid}/task/${run.child.pid}/children`, "utf8").trim();
    programPid = Number(children.split(/\s+/)[0]);
    assert.ok(programPid > 0, "the launcher has no child");
    run.child.kill("SIGKILL");
  });
  const killedAt = Date.now();
  let alive = true;
  while (alive && Date.now() - killedAt < HangMs) {
    try {
      process.kill(programPid, 0);
      alive = !/^State:\s+Z/m.test(readFileSync(`/proc/${programPid}/status`, "utf8"));
    } catch {
      alive = false;
    }
    if (alive) await new Promise((resolve) => setTimeout(resolve, 20));
  }
  console.log(`launcher killed: the program was gone ${Date.now() - killedAt} ms later`);
  assert.ok(!alive, "the program outlived its killed launcher");
}
console.log("ending under load: ok");
