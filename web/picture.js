// A live picture of one form; a click selects the widget under the point,
// found in the tree's bounds without another request.
import { call } from "./api.js";
import { fillChoice, guarded } from "./dom.js";

const RefreshSeconds = 3;

export class FormPicture {
  constructor({ image, formChoice, autoRefresh, refreshButton, status, tree, isShown }) {
    this.image = image;
    this.formChoice = formChoice;
    this.autoRefresh = autoRefresh;
    this.status = status;
    this.tree = tree;
    this.isShown = isShown;
    this.busy = false;
    refreshButton.addEventListener("click", () => this.refresh());
    formChoice.addEventListener("change", () => this.refresh());
    image.addEventListener("click", (event) => this.pick(event));
    setInterval(() => {
      if (this.autoRefresh.checked && this.isShown() && document.visibilityState === "visible") this.refresh();
    }, RefreshSeconds * 1000);
  }

  fillForms(names) {
    fillChoice(this.formChoice, names.map((name) => ({ value: name, text: name })));
  }

  showForm(name) {
    if (name && this.formChoice.value !== name) {
      this.formChoice.value = name;
      if (this.isShown()) this.refresh();
    }
  }

  async refresh() {
    const name = this.formChoice.value;
    if (!name || this.busy) return;
    this.busy = true;
    try {
      const data = await guarded(this.status, () => call("/screenshot", { params: { name } }));
      if (data?.pngBase64) {
        this.image.src = `data:image/png;base64,${data.pngBase64}`;
        this.image.alt = `Picture of ${name}, ${data.width} by ${data.height} pixels`;
        this.picture = { name, width: data.width, height: data.height };
      }
    } finally {
      this.busy = false;
    }
  }

  // The picture holds the window's frame: the client area sits centred
  // horizontally and at the bottom, below the title bar.
  pick(event) {
    const picture = this.picture;
    const form = picture && this.tree.form(picture.name);
    if (!form) return;
    const box = this.image.getBoundingClientRect();
    const px = ((event.clientX - box.left) * picture.width) / box.width;
    const py = ((event.clientY - box.top) * picture.height) / box.height;
    const border = Math.max(0, (picture.width - form.bounds.width) / 2);
    const title = Math.max(0, picture.height - form.bounds.height - border);
    const node = this.tree.nodeAt(picture.name, px - border, py - title);
    if (node) this.tree.select(node.parentPath || node.path);
  }
}
