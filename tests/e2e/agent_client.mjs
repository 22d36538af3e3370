// What the end-to-end clients share: REST calls with the token, polling,
// and the check of a PNG's structure.
import assert from "node:assert/strict";
import { inflateSync } from "node:zlib";

// A REST client of the agent at BASE with TOKEN: call(method, path, body)
// answers { status, body } with the envelope parsed (binary answers as a Buffer).
export function restClient(base, token) {
  return async (method, path, body) => {
    const response = await fetch(`${base}${path}`, {
      method,
      headers: { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { "Content-Type": "application/json" }) },
      body: body === undefined ? undefined : typeof body === "string" ? body : JSON.stringify(body),
    });
    const type = response.headers.get("content-type") ?? "";
    const payload = type.includes("json") ? await response.json() : Buffer.from(await response.arrayBuffer());
    return { status: response.status, body: payload };
  };
}

// A caller of CALL that asserts 200 and answers the envelope's data.
export function okCaller(call) {
  return async (method, path) => {
    const answer = await call(method, path);
    assert.equal(answer.status, 200, `${method} ${path}: ${JSON.stringify(answer.body).slice(0, 300)}`);
    return answer.body.data;
  };
}

// The first node of a component tree (depth first) that passes TEST, or null.
export function findNode(node, test) {
  if (test(node)) return node;
  for (const child of node.children ?? []) {
    const found = findNode(child, test);
    if (found) return found;
  }
  return null;
}

// Polls CHECK (async, truthy when done) every 100 ms for up to MS.
export async function waitFor(what, check, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Checks a PNG's structure and returns its size: the signature, every
// chunk's CRC, and IDAT data that inflates to exactly the filtered rows.
export function checkPng(bytes) {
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

