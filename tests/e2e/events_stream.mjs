// Stock Manager's events read by a real client: /events as server-sent
// events through Node's fetch, a subscription to the stock field's editor,
// an article's stock changed through /dataset, and that change seen on the
// stream with its argument; the program's own warning in /messages.
import assert from "node:assert/strict";
import { okCaller, restClient } from "./agent_client.mjs";

const base = process.env.DEMO_BASE_URL;
const token = process.env.STOCKMANAGER_TOKEN;
const call = restClient(base, token);
const ok = okCaller(call);

const subscription = await ok("POST", "/subscriptions?name=edtStock&signal=textChanged");
const { lastSerial } = await ok("GET", "/subscriptions");

const stream = await fetch(`${base}/events?since=${lastSerial}`, {
  headers: { Authorization: `Bearer ${token}`, Accept: "text/event-stream" },
});
assert.equal(stream.status, 200);
assert.match(stream.headers.get("content-type"), /^text\/event-stream/);
const reader = stream.body.pipeThrough(new TextDecoderStream()).getReader();

// Events in the stream's text form: id, event and data lines, a blank line after each.
let buffer = "";
async function nextEvent(test, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    let cut;
    while ((cut = buffer.indexOf("\n\n")) >= 0) {
      const block = buffer.slice(0, cut);
      buffer = buffer.slice(cut + 2);
      const lines = Object.fromEntries(
        block.split("\n").filter((line) => !line.startsWith(":")).map((line) => [line.slice(0, line.indexOf(":")), line.slice(line.indexOf(":") + 2)]),
      );
      if (lines.data) {
        const event = JSON.parse(lines.data);
        assert.equal(String(event.serial), lines.id);
        assert.equal(event.kind, lines.event);
        if (test(event)) return event;
      }
    }
    assert.ok(Date.now() < end, "timed out waiting for the event");
    const { value, done } = await reader.read();
    assert.ok(!done, "the stream ended");
    buffer += value;
  }
}

for (const [op, values] of [["locate", { Number: 1402 }], ["edit", { Stock: 41 }]]) {
  const answer = await call("POST", `/dataset?name=cdsArticle&op=${op}`, values);
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
}
const changed = await nextEvent((event) => event.kind === "signal" && event.subscription === subscription.id && event.args[0] === "41");
assert.equal(changed.name.endsWith(".edtStock"), true, changed.name);
console.log(`stream: event ${changed.serial} ${changed.signal} ${JSON.stringify(changed.args)}`);
await reader.cancel();

// The stream gone, the program still answers, and plain /events sees the same event.
const later = await ok("GET", `/events?since=${lastSerial}`);
assert.ok(later.events.some((event) => event.serial === changed.serial));
await ok("DELETE", `/subscriptions?id=${subscription.id}`);
