// Small helpers to build elements without templates.
export function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (value === undefined || value === null || value === false) continue;
    if (key === "class") node.className = value;
    else if (key === "text") node.textContent = value;
    else if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
    else if (key in node && typeof value !== "string") node[key] = value;
    else node.setAttribute(key, value === true ? "" : value);
  }
  for (const child of children.flat())
    if (child !== null && child !== undefined) node.append(child instanceof Node ? child : String(child));
  return node;
}

// Shows a message in an element that screen readers announce.
export function report(target, message, kind = "error") {
  target.textContent = message || "";
  target.dataset.kind = message ? kind : "";
}

// Runs an async step and reports its failure where the user looks.
export async function guarded(target, step) {
  try {
    const result = await step();
    report(target, "");
    return result;
  } catch (error) {
    report(target, error.message);
    return undefined;
  }
}

// Fills a select with options ({ value, text }), keeping its choice where it is still offered.
export function fillChoice(select, options) {
  const current = select.value;
  select.replaceChildren(...options.map((option) => el("option", option)));
  if (options.some((option) => option.value === current)) select.value = current;
}
