// The application's actions, run on a click, and the standing answers for
// message boxes with the log of answered dialogs.
import { call } from "./api.js";
import { el, guarded, report } from "./dom.js";

export class ActionsView {
  constructor(root) {
    this.root = root;
    this.q = (selector) => root.querySelector(selector);
    this.status = this.q(".status");
    this.q("#actions-reload").addEventListener("click", () => this.load());
    this.q("#dialogs-form").addEventListener("submit", (event) => {
      event.preventDefault();
      this.setAnswer();
    });
    this.q("#dialogs-stop").addEventListener("click", () => this.setAnswer("none"));
    this.q("#dialogs-clear").addEventListener("click", () => this.loadDialogs("DELETE"));
  }

  async load() {
    const data = await guarded(this.status, () => call("/actions"));
    if (data) this.drawActions(data.actions || []);
    await this.loadDialogs();
  }

  drawActions(actions) {
    const rows = actions.map((action) => {
      const label = action.caption ? String(action.caption).replace(/&(.)/g, "$1") : action.name;
      return el(
        "tr",
        { class: action.enabled === false ? "read-only" : "", "data-action": action.name },
        el("th", { scope: "row", text: action.name }),
        el("td", { text: label }),
        el("td", { text: action.enabled === false ? "disabled" : "enabled" }),
        el(
          "td",
          {},
          el("button", {
            type: "button",
            text: "Run",
            "aria-label": `Run ${action.name}`,
            disabled: action.enabled === false,
            onclick: () => this.run(action.name),
          }),
        ),
      );
    });
    this.q("#actions-list").replaceChildren(
      el(
        "table",
        { class: "grid" },
        el("caption", { class: "visually-hidden", text: "Actions" }),
        el("thead", {}, el("tr", {}, ["Action", "Caption", "State", ""].map((t) => el("th", { scope: "col", text: t })))),
        el("tbody", {}, rows),
      ),
    );
  }

  // Async returns at once, so an action that opens a dialog does not hold
  // the request until somebody closes it.
  async run(name) {
    const async = this.q("#actions-async").checked;
    const data = await guarded(this.status, () => call("/action", { method: "POST", params: { name, async } }));
    if (data) report(this.status, `${name} ${async ? "started" : "ran"}.`, "info");
    setTimeout(() => this.load(), 500);
  }

  async setAnswer(answer = this.q("#dialogs-answer").value) {
    const params = { answer, name: this.q("#dialogs-filter").value.trim(), times: this.q("#dialogs-times").value.trim() };
    const data = await guarded(this.status, () => call("/dialogs", { method: "POST", params }));
    if (data) await this.loadDialogs();
  }

  async loadDialogs(method = "GET") {
    const data = await guarded(this.status, () => call("/dialogs", { method }));
    if (!data) return;
    const remaining = data.remaining === -1 ? "every dialog" : `${data.remaining} more`;
    this.q("#dialogs-state").textContent = data.watching
      ? `Answering "${data.answer}" for ${remaining} matching ${data.filter || "any dialog"}.`
      : "No standing answer.";
    const entries = data.caught || [];
    this.q("#dialogs-log").replaceChildren(
      ...(entries.length
        ? entries.map((entry) =>
            el("li", { text: `${entry.time} ${entry.formClass} "${entry.caption}": ${entry.text} → ${entry.answer}` }),
          )
        : [el("li", { class: "hint", text: "No dialog answered yet." })]),
    );
  }
}
