// The selected component's properties, edited in place through /property.
import { call } from "./api.js";
import { el, guarded, report } from "./dom.js";

export class PropertyTable {
  constructor({ container, heading, status }) {
    this.container = container;
    this.heading = heading;
    this.status = status;
    this.path = "";
  }

  async show(path) {
    this.path = path;
    this.heading.textContent = path;
    const data = await guarded(this.status, () => call("/component", { params: { name: path } }));
    if (!data || this.path !== path) return;
    const meta = data.meta || {};
    const body = el("tbody");
    for (const [name, value] of Object.entries(data.properties || {}))
      body.append(this.row(name, value, meta[name] || {}));
    this.container.replaceChildren(
      el(
        "table",
        { class: "grid properties" },
        el("caption", { class: "visually-hidden", text: `Properties of ${path}` }),
        el("thead", {}, el("tr", {}, el("th", { scope: "col", text: "Property" }), el("th", { scope: "col", text: "Value" }))),
        body,
      ),
    );
  }

  row(name, value, meta) {
    const readOnly = meta.writable === false || meta.event || meta.image || (typeof value === "string" && /^\(\w+\)$/.test(value) && !meta.reference && !meta.values);
    const error = el("div", { class: "row-error", role: "status" });
    const editor = this.editor(name, value, meta, readOnly, error);
    const row = el("tr", { class: readOnly ? "read-only" : "", "data-property": name });
    row.append(el("th", { scope: "row", text: name }), el("td", {}, editor, error));
    return row;
  }

  editor(name, value, meta, readOnly, error) {
    const label = `${name}`;
    if (Array.isArray(value)) {
      const area = el("textarea", { "aria-label": label, rows: Math.min(6, Math.max(2, value.length)), disabled: readOnly });
      area.value = value.join("\n");
      area.addEventListener("change", () => this.write(name, { body: area.value }, error));
      return area;
    }
    const values = meta.values || [];
    if (values.length === 2 && values[0] === "False" && values[1] === "True") {
      const box = el("input", { type: "checkbox", "aria-label": label, disabled: readOnly });
      box.checked = value === "True";
      box.addEventListener("change", async () => {
        const answer = await this.write(name, { value: box.checked ? "True" : "False" }, error);
        if (answer) box.checked = answer.value === "True";
      });
      return box;
    }
    if (values.length) {
      const choice = el("select", { "aria-label": label, disabled: readOnly }, values.map((v) => el("option", { value: v, text: v })));
      if (!values.includes(value)) choice.prepend(el("option", { value, text: value }));
      choice.value = value;
      choice.addEventListener("change", async () => {
        const answer = await this.write(name, { value: choice.value }, error);
        if (answer) choice.value = answer.value;
      });
      return choice;
    }
    const input = el("input", { type: "text", "aria-label": label, disabled: readOnly, spellcheck: false });
    input.value = value ?? "";
    input.addEventListener("change", async () => {
      const answer = await this.write(name, { value: input.value }, error);
      if (answer) {
        input.value = answer.value;
        if (swatch) swatch.style.background = "";
      }
    });
    input.addEventListener("keydown", (event) => {
      if (event.key === "Enter") input.dispatchEvent(new Event("change"));
    });
    let swatch = null;
    if (meta.rgb) {
      swatch = el("span", { class: "swatch", title: meta.rgb, "aria-hidden": "true" });
      swatch.style.background = meta.rgb;
      return el("span", { class: "colour" }, swatch, input);
    }
    return input;
  }

  // Sets one property; the answer holds the value read back from the object.
  async write(name, { value, body }, error) {
    try {
      const answer = await call("/property", {
        method: "POST",
        params: { name: this.path, prop: name, value },
        body,
      });
      report(error, "");
      return answer;
    } catch (failure) {
      report(error, failure.message);
      return null;
    }
  }
}
