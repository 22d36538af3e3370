// A dataset's rows with paging, its cursor, locate, and edits of the
// current record. The agent's refusals are shown as they come.
import { call } from "./api.js";
import { el, guarded, report } from "./dom.js";

export class DatasetView {
  constructor(root) {
    this.root = root;
    this.q = (selector) => root.querySelector(selector);
    this.status = this.q(".status");
    this.choice = this.q("#dataset-name");
    this.skip = this.q("#dataset-skip");
    this.max = this.q("#dataset-max");
    this.q("#dataset-load").addEventListener("click", () => this.load());
    this.choice.addEventListener("change", () => {
      this.skip.value = 0;
      this.load();
    });
    this.q("#dataset-page-prior").addEventListener("click", () => this.page(-1));
    this.q("#dataset-page-next").addEventListener("click", () => this.page(1));
    for (const op of ["first", "prior", "next", "last", "refresh", "post", "cancel"])
      this.q(`#dataset-${op}`).addEventListener("click", () => this.operate(op));
    this.q("#dataset-locate").addEventListener("submit", (event) => {
      event.preventDefault();
      this.locate();
    });
    this.q("#dataset-record").addEventListener("submit", (event) => {
      event.preventDefault();
      this.saveRecord();
    });
  }

  async fillNames() {
    const data = await guarded(this.status, () => call("/objects"));
    if (!data) return;
    const names = (data.objects || [])
      .filter((item) => !item.visual && /data ?set$/i.test(item.class))
      .map((item) => item.path);
    const current = this.choice.value;
    this.choice.replaceChildren(...names.map((name) => el("option", { value: name, text: name })));
    if (names.includes(current)) this.choice.value = current;
  }

  page(direction) {
    const size = Math.max(1, Number(this.max.value) || 20);
    this.skip.value = Math.max(0, (Number(this.skip.value) || 0) + direction * size);
    this.load();
  }

  async load() {
    const name = this.choice.value;
    if (!name) return;
    const data = await guarded(this.status, () =>
      call("/dataset", { params: { name, skip: this.skip.value, max: this.max.value } }),
    );
    // A refusal (an edit in progress) still lets the current record be shown.
    if (!data) return this.showCurrent(await this.fetchCurrent(name, true));
    // Rows and record appear together: fields shown with the new rows are
    // not replaced a moment later, under what someone types into them.
    const current = await this.fetchCurrent(name, false);
    this.drawRows(data);
    this.showCurrent(current);
  }

  async fetchCurrent(name, keepStatus) {
    try {
      return await call("/dataset", { params: { name, at: "current" } });
    } catch (error) {
      if (!keepStatus) report(this.status, error.message);
      return null;
    }
  }

  showCurrent(data) {
    if (!data) return;
    this.drawRecord(data);
    this.markCurrent(data);
  }

  drawRows(data) {
    const fields = data.fields || [];
    const skip = data.skip || 0;
    const rows = (data.rows || []).map((row, index) =>
      el(
        "tr",
        { "data-row": skip + index + 1 },
        el("td", { class: "marker", "aria-hidden": "true" }),
        fields.map((field) => el("td", { text: row[field] === null ? "" : String(row[field]) })),
      ),
    );
    this.q("#dataset-rows").replaceChildren(
      el(
        "table",
        { class: "grid" },
        el("caption", { class: "visually-hidden", text: `Rows of ${data.name}` }),
        el("thead", {}, el("tr", {}, el("th", { scope: "col", "aria-label": "Current" }), fields.map((f) => el("th", { scope: "col", text: f })))),
        el("tbody", {}, rows),
      ),
    );
    const last = skip + (data.count || 0);
    this.q("#dataset-range").textContent = data.count
      ? `Rows ${skip + 1} to ${last} of ${data.recordCount}${data.truncated ? ", more follow" : ""}`
      : `No rows from ${skip + 1} (${data.recordCount} in all)`;
    const fieldChoice = this.q("#dataset-locate-field");
    const chosen = fieldChoice.value;
    fieldChoice.replaceChildren(...fields.map((f) => el("option", { value: f, text: f })));
    if (fields.includes(chosen)) fieldChoice.value = chosen;
  }

  markCurrent(data) {
    for (const row of this.root.querySelectorAll("#dataset-rows tbody tr")) {
      const current = data.sequenced && Number(row.dataset.row) === data.row;
      row.classList.toggle("current", current);
      row.firstChild.textContent = current ? "▶" : "";
      if (current) row.setAttribute("aria-current", "true");
      else row.removeAttribute("aria-current");
    }
    this.q("#dataset-state").textContent =
      `${data.state}` + (data.sequenced ? `, record ${data.row} of ${data.recordCount}` : `, ${data.recordCount} records`);
  }

  drawRecord(data) {
    const record = data.record || {};
    const fields = el("div", { class: "fields" });
    for (const [field, value] of Object.entries(record)) {
      const id = `field-${field}`;
      const input = el("input", { id, name: field, type: "text", spellcheck: false });
      input.value = value === null ? "" : String(value);
      input.dataset.original = input.value;
      fields.append(el("label", { for: id, text: field }), input);
    }
    if (!Object.keys(record).length) fields.append(el("p", { class: "hint", text: "No current record." }));
    this.q("#dataset-fields").replaceChildren(fields);
  }

  async operate(op, params = {}, body) {
    const name = this.choice.value;
    const data = await guarded(this.status, () =>
      call("/dataset", { method: "POST", params: { name, op, ...params }, body }),
    );
    if (data) await this.load();
    return data;
  }

  async locate() {
    const field = this.q("#dataset-locate-field").value;
    const text = this.q("#dataset-locate-value").value;
    const value = text.trim() !== "" && !Number.isNaN(Number(text)) ? Number(text) : text;
    const data = await this.operate("locate", { partial: this.q("#dataset-locate-partial").checked }, { [field]: value });
    if (data && !data.found) report(this.status, `No record with ${field} = ${text}.`, "info");
  }

  // Only the changed fields are sent; edit with a body writes and posts.
  async saveRecord() {
    const changed = {};
    for (const input of this.root.querySelectorAll("#dataset-fields input"))
      if (input.value !== input.dataset.original) changed[input.name] = input.value;
    if (!Object.keys(changed).length) return report(this.status, "Nothing changed.", "info");
    await this.operate("edit", {}, changed);
  }
}
