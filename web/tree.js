// The component tree of every form: loaded whole once (the picture needs the
// bounds), drawn lazily below the first levels, filtered by name or class.
// Nodes are keyed by their parent path: owner paths of unnamed or repeated
// inner widgets (every scroll area's viewport) are not unique.
import { call } from "./api.js";
import { el, guarded } from "./dom.js";

const OpenLevels = 2;
const keyOf = (node) => node.parentPath || node.path;

export class ComponentTree {
  constructor({ container, filterInput, status, onSelect }) {
    this.container = container;
    this.filterInput = filterInput;
    this.status = status;
    this.onSelect = onSelect;
    this.forms = [];
    this.selectedPath = "";
    this.buttons = new Map();
    filterInput.addEventListener("input", () => this.render());
  }

  async load() {
    const data = await guarded(this.status, () => call("/components"));
    if (!data) return;
    this.forms = data.forms || [];
    this.render();
  }

  formNames() {
    return this.forms.map((form) => form.name || keyOf(form));
  }

  form(name) {
    return this.forms.find((form) => form.name === name || keyOf(form) === name);
  }

  // The node with this path and the chain of nodes that leads to it.
  find(path) {
    const walk = (node, chain) => {
      if (keyOf(node) === path) return [...chain, node];
      for (const child of node.children || []) {
        const found = walk(child, [...chain, node]);
        if (found) return found;
      }
      return null;
    };
    for (const form of this.forms) {
      const found = walk(form, []);
      if (found) return found;
    }
    return null;
  }

  // Selects by parent path; the node handed on carries it as "key".
  select(path) {
    const chain = this.find(path);
    if (!chain) return;
    this.selectedPath = path;
    // Open the branches down to the node, then draw again.
    for (const node of chain.slice(0, -1)) node.open = true;
    this.render();
    const button = this.buttons.get(path);
    if (button) button.scrollIntoView({ block: "nearest" });
    this.onSelect({ ...chain.at(-1), key: path });
  }

  matches(node, filter) {
    return !filter || `${node.name} ${node.class}`.toLowerCase().includes(filter);
  }

  // Whether the node or anything below it passes the filter.
  kept(node, filter) {
    return this.matches(node, filter) || (node.children || []).some((child) => this.kept(child, filter));
  }

  render() {
    const filter = this.filterInput.value.trim().toLowerCase();
    this.buttons.clear();
    const list = el("ul", { role: "tree", "aria-label": "Components" });
    for (const form of this.forms) if (this.kept(form, filter)) list.append(this.item(form, 0, filter));
    this.container.replaceChildren(list);
    if (!list.children.length) this.container.append(el("p", { class: "hint", text: "No component matches." }));
  }

  item(node, level, filter) {
    const children = (node.children || []).filter((child) => this.kept(child, filter));
    const open = node.open ?? (filter ? true : level < OpenLevels);
    const label = `${node.name || "(unnamed)"}: ${node.class}`;
    const select = el("button", {
      type: "button",
      class: "node" + (node.visible === false ? " hidden-node" : "") + (this.matches(node, filter) ? "" : " context"),
      "aria-current": keyOf(node) === this.selectedPath ? "true" : null,
      "data-path": keyOf(node),
      title: keyOf(node),
      text: label,
      onclick: () => this.select(keyOf(node)),
    });
    this.buttons.set(keyOf(node), select);
    const row = el("div", { class: "row" });
    if (children.length) {
      row.append(
        el("button", {
          type: "button",
          class: "toggle",
          "aria-expanded": String(open),
          "aria-label": `${open ? "Collapse" : "Expand"} ${node.name || node.class}`,
          text: open ? "▾" : "▸",
          onclick: () => {
            node.open = !open;
            this.render();
          },
        }),
      );
    } else row.append(el("span", { class: "toggle-space" }));
    row.append(select);
    const item = el("li", { role: "treeitem", "aria-expanded": children.length ? String(open) : null }, row);
    // Branches that are closed are not drawn at all until opened.
    if (children.length && open)
      item.append(el("ul", { role: "group" }, children.map((child) => this.item(child, level + 1, filter))));
    return item;
  }

  // The deepest visible node of a form whose rectangle holds the point
  // (form client coordinates).
  nodeAt(formName, x, y) {
    const form = this.form(formName);
    if (!form) return null;
    let best = form;
    const visit = (node) => {
      for (const child of node.children || []) {
        if (child.visible === false) continue;
        const at = child.bounds?.inForm;
        if (!at) continue;
        const b = child.bounds;
        if (x >= at.left && y >= at.top && x < at.left + b.width && y < at.top + b.height) {
          best = child;
          visit(child);
        }
      }
    };
    visit(form);
    return best;
  }
}
