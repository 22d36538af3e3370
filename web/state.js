// The application at a glance (/ping, /machine, /time) and its exceptions.
import { call } from "./api.js";
import { el, guarded } from "./dom.js";

// Nested answers (processor, system) show their name, else their members.
const shown = (value) =>
  value && typeof value === "object"
    ? value.name ??
      Object.entries(value)
        .map(([key, member]) => `${key} ${typeof member === "object" ? JSON.stringify(member) : member}`)
        .join(", ")
    : value;

export class StateView {
  constructor({ summary, details, status }) {
    this.summary = summary;
    this.details = details;
    this.status = status;
  }

  async load() {
    const ping = await guarded(this.status, () => call("/ping"));
    if (!ping) return null;
    this.summary.textContent = `${ping.application}: ${ping.formCount} ${ping.formCount === 1 ? "form" : "forms"}, main form ${ping.mainForm || "(none)"}`;
    const [machine, time] = await Promise.all([
      call("/machine").catch((error) => ({ error: error.message })),
      call("/time").catch((error) => ({ error: error.message })),
    ]);
    const facts = [
      ["Application", ping.application],
      ["Main form", ping.mainForm],
      ["Forms", ping.formCount],
      ["Computer", machine.computer ?? machine.error],
      ["User", machine.user],
      ["Processor", shown(machine.processor)],
      ["System", shown(machine.os)],
      ["Local time", time.local ?? time.error],
      ["Time zone", time.timeZone],
    ];
    this.details.replaceChildren(
      ...facts
        .filter(([, value]) => value !== undefined && value !== null && value !== "")
        .flatMap(([term, value]) => [el("dt", { text: term }), el("dd", { text: String(value) })]),
    );
    return ping;
  }
}

export class ExceptionsView {
  constructor(root) {
    this.root = root;
    this.status = root.querySelector(".status");
    root.querySelector("#exceptions-reload").addEventListener("click", () => this.load());
    root.querySelector("#exceptions-clear").addEventListener("click", () => this.load("DELETE"));
  }

  async load(method = "GET") {
    const data = await guarded(this.status, () => call("/exceptions", { method }));
    if (!data) return;
    const entries = data.caught || [];
    const list = this.root.querySelector("#exceptions-list");
    list.replaceChildren(
      ...(entries.length
        ? entries.map((entry) =>
            el(
              "li",
              {},
              el("strong", { text: `${entry.time ?? ""} ${entry.class ?? ""}` }),
              " ",
              entry.message ?? JSON.stringify(entry),
            ),
          )
        : [el("li", { class: "hint", text: "No exception recorded." })]),
    );
  }
}
