// The compact text of a form as /snapshot gives it, one row per line; a
// click on a line asks the agent where its ref's widget sits and selects
// that node in the tree.
import { call } from "./api.js";
import { el, fillChoice, guarded, report } from "./dom.js";

const ActiveForm = "";
const refIn = (line) => /\[ref=(e\d+)\]/.exec(line)?.[1] || "";

export class SnapshotView {
  constructor({ formChoice, everything, reloadButton, summary, lines, status, tree }) {
    this.formChoice = formChoice;
    this.everything = everything;
    this.summary = summary;
    this.lines = lines;
    this.status = status;
    this.tree = tree;
    this.currentRef = "";
    this.turn = 0;
    reloadButton.addEventListener("click", () => this.load());
    formChoice.addEventListener("change", () => this.load());
    everything.addEventListener("change", () => this.load());
  }

  fillForms(names) {
    fillChoice(this.formChoice, [{ value: ActiveForm, text: "Active form" }, ...names.map((name) => ({ value: name, text: name }))]);
  }

  async load() {
    const params = { form: this.formChoice.value, filter: this.everything.checked ? "all" : "" };
    const turn = ++this.turn;
    const data = await guarded(this.status, () => call("/snapshot", { params }));
    // Only the answer to the latest request is drawn.
    if (!data || turn !== this.turn) return;
    const text = data.text || "";
    this.summary.textContent = `${data.elements} elements, ${text.length} characters` + (data.truncated ? ` (cut: ${data.hint})` : "");
    const rows = text ? text.split("\n").map((line) => this.row(line)) : [];
    this.lines.replaceChildren(...rows);
    if (!rows.length) this.lines.append(el("li", { class: "hint", text: "Nothing on this form to show." }));
  }

  row(line) {
    const ref = refIn(line);
    const button = el("button", {
      type: "button",
      class: "line",
      "data-ref": ref || null,
      "aria-current": ref && ref === this.currentRef ? "true" : null,
      disabled: !ref,
      text: line,
      onclick: () => this.pick(ref, button),
    });
    return el("li", {}, button);
  }

  // The ref's widget by its path in the tree; a widget the tree does not
  // know yet (made after it was loaded) brings the tree up to date.
  async pick(ref, button) {
    const data = await guarded(this.status, () => call("/component", { params: { ref } }));
    if (!data) return;
    this.currentRef = ref;
    for (const other of this.lines.querySelectorAll("button.line")) other.removeAttribute("aria-current");
    button.setAttribute("aria-current", "true");
    if (!this.tree.find(data.path)) await this.tree.load();
    if (this.tree.find(data.path)) this.tree.select(data.path);
    else report(this.status, `${data.path} is not in the component tree.`);
  }
}
