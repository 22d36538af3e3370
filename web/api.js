// The agent's REST interface: address and token for this browser tab only.
const AddressKey = "dorvik.address";
const TokenKey = "dorvik.token";
export const DefaultAddress = "http://127.0.0.1:8080";

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

let unauthorizedListener = () => {};

export function onUnauthorized(listener) {
  unauthorizedListener = listener;
}

export function savedConnection() {
  return {
    address: sessionStorage.getItem(AddressKey) || DefaultAddress,
    token: sessionStorage.getItem(TokenKey) || "",
  };
}

export function saveConnection(address, token) {
  sessionStorage.setItem(AddressKey, address.replace(/\/+$/, ""));
  sessionStorage.setItem(TokenKey, token);
}

export function forgetToken() {
  sessionStorage.removeItem(TokenKey);
}

// Calls one endpoint and gives the envelope's data; any failure becomes an
// ApiError whose message is the agent's own error text.
export async function call(path, { method = "GET", params = {}, body } = {}) {
  const { address, token } = savedConnection();
  const url = new URL(address + path);
  for (const [key, value] of Object.entries(params))
    if (value !== undefined && value !== null && value !== "") url.searchParams.set(key, String(value));
  const headers = { Authorization: `Bearer ${token}` };
  let payload;
  if (body !== undefined) {
    const isText = typeof body === "string";
    headers["Content-Type"] = isText ? "text/plain; charset=utf-8" : "application/json";
    payload = isText ? body : JSON.stringify(body);
  }
  let response;
  try {
    response = await fetch(url, { method, headers, body: payload, cache: "no-store" });
  } catch (error) {
    throw new ApiError(0, `The agent at ${address} does not answer (${error.message}).`);
  }
  const text = await response.text();
  let envelope = null;
  try {
    envelope = JSON.parse(text);
  } catch {
    envelope = null;
  }
  const message = envelope?.error ?? (text || `${response.status} ${response.statusText}`);
  if (response.status === 401) {
    unauthorizedListener(message);
    throw new ApiError(401, message);
  }
  if (!response.ok || envelope?.ok === false) throw new ApiError(response.status, message);
  return envelope?.data ?? {};
}
