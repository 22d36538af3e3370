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

// The pixels of a PNG of 8-bit RGB or RGBA (as written by the agent), one
// number per pixel, with its size: the rows inflated and unfiltered.
export function decodePng(bytes) {
  const { width, height, channels, data } = pngParts(bytes);
  const stride = width * channels;
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = data[y * (stride + 1)];
    const row = Buffer.from(data.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? row[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      const paeth = () => {
        const p = left + up - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        return a <= b && a <= c ? left : b <= c ? up : upLeft;
      };
      const add = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
      row[i] = (row[i] + add) & 0xff;
    }
    rows.push(row);
    previous = row;
  }
  const pixels = [];
  for (const row of rows) for (let x = 0; x < stride; x += channels) pixels.push(row.readUIntBE(x, channels));
  return { width, height, pixels };
}

// Checks a PNG's structure and returns its size: the signature, every
// chunk's CRC, and IDAT data that inflates to exactly the filtered rows.
export function checkPng(bytes) {
  const { width, height } = pngParts(bytes);
  return { width, height };
}

// The checked parts of a PNG: size, channels and the inflated filtered rows.
function pngParts(bytes) {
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
  const data = inflateSync(Buffer.concat(idat));
  assert.equal(data.length, height * (1 + width * channels), "inflated rows");
  return { width, height, channels, data };
}

