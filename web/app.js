// Wires the views together: connection first, then the workspace.
import { call, forgetToken, onUnauthorized, savedConnection, saveConnection } from "./api.js";
import { ActionsView } from "./actions.js";
import { DatasetView } from "./datasets.js";
import { guarded, report } from "./dom.js";
import { FormPicture } from "./picture.js";
import { PropertyTable } from "./properties.js";
import { SnapshotView } from "./snapshot.js";
import { ExceptionsView, StateView } from "./state.js";
import { ComponentTree } from "./tree.js";

const $ = (id) => document.getElementById(id);

const connectSection = $("connect");
const workspace = $("workspace");
const connectStatus = $("connect-status");
let activeView = "properties";

const properties = new PropertyTable({ container: $("properties"), heading: $("properties-title"), status: $("properties-status") });
const tree = new ComponentTree({
  container: $("tree"),
  filterInput: $("tree-filter"),
  status: $("tree-status"),
  onSelect: (node) => {
    properties.show(node.key);
    $("component-click").disabled = false;
    picture.showForm(node.key.split(".")[0]);
  },
});
const picture = new FormPicture({
  image: $("picture"),
  formChoice: $("picture-form"),
  autoRefresh: $("picture-auto"),
  refreshButton: $("picture-refresh"),
  status: $("picture-status"),
  tree,
  isShown: () => activeView === "picture" && !workspace.hidden,
});
const snapshot = new SnapshotView({
  formChoice: $("snapshot-form"),
  everything: $("snapshot-everything"),
  reloadButton: $("snapshot-reload"),
  summary: $("snapshot-summary"),
  lines: $("snapshot-lines"),
  status: $("snapshot-status"),
  tree,
});
const datasets = new DatasetView($("view-datasets"));
const actions = new ActionsView($("view-actions"));
const exceptions = new ExceptionsView($("view-exceptions"));
const state = new StateView({ summary: $("state-summary"), details: $("state-details"), status: $("state-status") });

const loaders = {
  properties: () => {},
  picture: () => picture.refresh(),
  snapshot: () => snapshot.load(),
  datasets: async () => {
    await datasets.fillNames();
    await datasets.load();
  },
  actions: () => actions.load(),
  exceptions: () => exceptions.load(),
  state: () => state.load(),
};

function showView(name) {
  activeView = name;
  for (const tab of document.querySelectorAll('[role="tab"]')) {
    const selected = tab.id === `tab-${name}`;
    tab.setAttribute("aria-selected", String(selected));
    $(tab.getAttribute("aria-controls")).hidden = !selected;
  }
  loaders[name]();
}

const tabs = [...document.querySelectorAll('[role="tab"]')];
for (const tab of tabs) {
  tab.addEventListener("click", () => showView(tab.id.slice(4)));
  // Every tab is in the Tab order; arrow keys move between tabs as well.
  tab.addEventListener("keydown", (event) => {
    const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
    if (!step) return;
    const next = tabs[(tabs.indexOf(tab) + step + tabs.length) % tabs.length];
    next.focus();
    showView(next.id.slice(4));
  });
}

function fillFormChoices() {
  picture.fillForms(tree.formNames());
  snapshot.fillForms(tree.formNames());
}

function askForConnection(message) {
  workspace.hidden = true;
  $("disconnect").hidden = true;
  connectSection.hidden = false;
  $("state-summary").textContent = "Not connected";
  const { address } = savedConnection();
  $("address").value = address;
  $("token").value = "";
  report(connectStatus, message || "");
  $(message ? "token" : "address").focus();
}

async function openWorkspace() {
  const ping = await state.load();
  if (!ping) {
    if (!connectSection.hidden && !connectStatus.textContent) report(connectStatus, $("state-status").textContent);
    return false;
  }
  connectSection.hidden = true;
  workspace.hidden = false;
  $("disconnect").hidden = false;
  await tree.load();
  fillFormChoices();
  if (ping.mainForm) {
    picture.showForm(ping.mainForm);
    tree.select(ping.mainForm);
  }
  showView(activeView);
  return true;
}

onUnauthorized((message) => {
  forgetToken();
  askForConnection(`The agent refused the token: ${message}`);
});

$("connect-form").addEventListener("submit", async (event) => {
  event.preventDefault();
  saveConnection($("address").value.trim(), $("token").value);
  report(connectStatus, "Connecting…", "info");
  try {
    await call("/nop");
  } catch (error) {
    if (error.status !== 401) report(connectStatus, error.message);
    return;
  }
  report(connectStatus, "");
  await openWorkspace();
});

$("disconnect").addEventListener("click", () => {
  forgetToken();
  askForConnection("");
});
$("tree-reload").addEventListener("click", async () => {
  await tree.load();
  fillFormChoices();
});
$("component-click").addEventListener("click", async () => {
  const name = properties.path;
  const async = $("component-click-async").checked;
  const data = await guarded($("properties-status"), () => call("/click", { method: "POST", params: { name, async } }));
  if (data) report($("properties-status"), `Clicked ${name}.`, "info");
});
$("state-reload").addEventListener("click", () => state.load());

// A token kept from earlier in this tab connects at once.
if (savedConnection().token) {
  askForConnection("");
  openWorkspace();
} else askForConnection("");
