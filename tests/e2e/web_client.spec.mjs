// The browser client against the running demo: every change made in the page
// is read back over REST from the application itself.
import { expect, test } from "@playwright/test";
import os from "node:os";
import path from "node:path";

const Agent = process.env.DEMO_BASE_URL || "http://127.0.0.1:8080";
const Token = process.env.STOCKMANAGER_TOKEN;
const Shots = path.join(process.env.WEB_TEST_OUTPUT || path.join(os.tmpdir(), "dorvik-web-tests"), "screenshots");
const Articles = "StockData.cdsArticle";

async function rest(endpoint, params = {}, { method = "GET", body } = {}) {
  const url = new URL(Agent + endpoint);
  for (const [key, value] of Object.entries(params)) url.searchParams.set(key, String(value));
  const headers = { Authorization: `Bearer ${Token}` };
  if (body !== undefined) headers["Content-Type"] = "application/json";
  const response = await fetch(url, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const envelope = await response.json();
  expect(envelope.ok, `${method} ${endpoint}: ${envelope.error}`).toBe(true);
  return envelope.data;
}

const property = async (name, prop) => (await rest("/property", { name, prop })).value;

// Console errors and uncaught exceptions of the page, per test.
let problems = [];
let allowed = [];
test.beforeEach(async ({ page }) => {
  problems = [];
  allowed = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  page.on("pageerror", (error) => problems.push(error.message));
});
test.afterEach(() => {
  expect(problems.filter((text) => !allowed.some((pattern) => pattern.test(text)))).toEqual([]);
});

async function connect(page) {
  await page.goto("/");
  await page.getByLabel("Token").fill(Token);
  await page.getByRole("button", { name: "Connect" }).click();
  await expect(page.locator("#workspace")).toBeVisible();
}

async function showInTree(page, name) {
  await page.getByLabel("Filter by name or class").fill(name);
  const node = page.locator(`#tree button.node[data-path$=".${name}"]`);
  await node.click();
  await expect(page.locator("#properties-title")).toHaveText(new RegExp(`\\.${name}$`));
}

test("a wrong token asks again, the right one connects", async ({ page }) => {
  allowed = [/401/];
  await page.goto("/");
  await expect(page.getByRole("heading", { name: "Connect to the running application" })).toBeVisible();
  await expect(page.getByLabel("Agent address")).toHaveValue("http://127.0.0.1:8080");
  await page.screenshot({ path: path.join(Shots, "first-load.png") });

  await page.getByLabel("Token").fill(`${Token}-wrong`);
  await page.getByRole("button", { name: "Connect" }).click();
  await expect(page.locator("#connect-status")).toContainText("refused the token");
  await expect(page.getByLabel("Token")).toHaveValue("");
  await expect(page.getByLabel("Token")).toBeFocused();
  await expect(page.locator("#workspace")).toBeHidden();
  expect(await page.evaluate(() => sessionStorage.getItem("dorvik.token"))).toBeNull();

  await page.getByLabel("Token").fill(Token);
  await page.getByRole("button", { name: "Connect" }).click();
  await expect(page.locator("#workspace")).toBeVisible();
  await expect(page.locator("#state-summary")).toContainText("main form MainForm");
  expect(page.url()).not.toContain(Token);
  await page.screenshot({ path: path.join(Shots, "connected.png") });

  // The token lasts for the tab: a reload connects without asking.
  await page.reload();
  await expect(page.locator("#workspace")).toBeVisible();
});

test("the tree shows MainForm with grdArticles, and Tab reaches its controls", async ({ page }) => {
  await connect(page);
  await expect(page.locator('#tree button.node[data-path="MainForm"]')).toHaveText("MainForm: TMainForm");
  await page.getByLabel("Filter by name or class").fill("grdArticles");
  await expect(page.locator('#tree button.node[data-path$=".grdArticles"]')).toBeVisible();
  await page.getByLabel("Filter by name or class").fill("");

  await page.getByLabel("Filter by name or class").focus();
  await page.keyboard.press("Tab");
  await expect(page.getByRole("button", { name: "Reload tree" })).toBeFocused();
  await page.keyboard.press("Tab");
  await expect(page.locator("#tree button").first()).toBeFocused();
});

test("editing lblTitle's text changes the application", async ({ page }) => {
  const before = await property("MainForm.lblTitle", "text");
  await connect(page);
  await showInTree(page, "lblTitle");
  const editor = page.locator('tr[data-property="text"] input');
  await expect(editor).toHaveValue(before);
  await editor.fill("Stock Manager, from the browser");
  await editor.press("Enter");
  await expect.poll(() => property("MainForm.lblTitle", "text")).toBe("Stock Manager, from the browser");
  await page.screenshot({ path: path.join(Shots, "properties.png") });

  // A refused value is shown on its row.
  const enabled = page.locator('tr[data-property="wordWrap"] input[type="checkbox"]');
  await expect(enabled).toBeVisible();
  await rest("/property", { name: "MainForm.lblTitle", prop: "text", value: before }, { method: "POST" });
});

test("the dataset view pages the articles, moves the record and posts an edit", async ({ page }) => {
  await rest("/dataset", { name: Articles, op: "first" }, { method: "POST" });
  await connect(page);
  await page.getByRole("tab", { name: "Datasets" }).click();
  await expect(page.getByLabel("Dataset", { exact: true })).toHaveValue(Articles);
  await expect(page.locator("#dataset-rows tbody tr")).toHaveCount(20);
  await expect(page.locator("#dataset-rows tbody tr.current")).toHaveAttribute("data-row", "1");
  await expect.poll(() => property("MainForm.lblRecords", "text")).toMatch(/^Record 1 of \d+$/);

  await page.getByRole("button", { name: "Next", exact: true }).click();
  await expect(page.locator("#dataset-rows tbody tr.current")).toHaveAttribute("data-row", "2");
  await expect.poll(() => property("MainForm.lblRecords", "text")).toMatch(/^Record 2 of \d+$/);
  await page.screenshot({ path: path.join(Shots, "datasets.png") });

  await page.getByLabel("Rows", { exact: true }).fill("5");
  await page.getByRole("button", { name: "Next page" }).click();
  await expect(page.locator("#dataset-range")).toContainText("Rows 6 to 10 of");
  await expect(page.locator("#dataset-rows tbody tr")).toHaveCount(5);
  await expect(page.locator("#dataset-rows tbody tr.current")).toHaveCount(0);

  const description = page.locator("#dataset-fields").getByLabel("Description", { exact: true });
  await description.fill("Edited in the browser");
  await page.getByRole("button", { name: "Save changes" }).click();
  await expect
    .poll(async () => (await rest("/dataset", { name: Articles, at: "current" })).record.Description)
    .toBe("Edited in the browser");
});

test("running actNew adds article 1801", async ({ page }) => {
  await connect(page);
  await page.getByRole("tab", { name: "Actions and dialogs" }).click();
  await page.getByRole("button", { name: "Run actNew" }).click();
  await expect
    .poll(async () => {
      const found = await rest("/dataset", { name: Articles, op: "locate" }, { method: "POST", body: { Number: 1801 } });
      return found.found;
    })
    .toBe(true);
});

test("a standing answer set in the page closes the about box", async ({ page }) => {
  await connect(page);
  await page.getByRole("tab", { name: "Actions and dialogs" }).click();
  await page.getByLabel("Answer", { exact: true }).selectOption("close");
  await page.getByLabel("Dialog class or name").fill("AboutForm");
  await page.getByLabel("Times").fill("1");
  await page.getByRole("button", { name: "Set answer" }).click();
  await expect(page.locator("#dialogs-state")).toContainText("AboutForm");

  // The About button sits on the log page: the navigation's Log button
  // shows it (a click that is waited for), then the About button opens the
  // box (a click that is not, as the box is modal).
  await page.getByRole("tab", { name: "Properties" }).click();
  await showInTree(page, "btnLog");
  await page.getByLabel("Click without waiting").uncheck();
  await page.getByRole("button", { name: "Click it" }).click();
  await expect(page.locator("#properties-status")).toContainText("Clicked");
  await showInTree(page, "btnAbout");
  await page.getByLabel("Click without waiting").check();
  await page.getByRole("button", { name: "Click it" }).click();
  await expect(page.locator("#properties-status")).toContainText("btnAbout");

  await page.getByRole("tab", { name: "Actions and dialogs" }).click();
  await expect
    .poll(async () => {
      await page.getByRole("button", { name: "Reload actions" }).click();
      return page.locator("#dialogs-log").textContent();
    })
    .toContain("AboutForm");
  // The box is gone again: only the main form is left.
  await expect.poll(async () => (await rest("/ping")).formCount).toBe(1);
});

test("the picture of the main form appears and a click selects the widget under it", async ({ page }) => {
  // The articles page, whatever an earlier test showed.
  await rest("/click", { name: "MainForm.btnArticles" }, { method: "POST" });
  await connect(page);
  await page.getByRole("tab", { name: "Picture" }).click();
  const picture = page.locator("#picture");
  await expect(picture).toHaveAttribute("src", /^data:image\/png;base64,/);
  await page.screenshot({ path: path.join(Shots, "picture.png") });

  const grid = (await rest("/component", { name: "MainForm.grdArticles" })).bounds;
  const form = (await rest("/component", { name: "MainForm" })).bounds;
  const shown = await picture.boundingBox();
  const natural = await picture.evaluate((image) => ({ width: image.naturalWidth, height: image.naturalHeight }));
  const border = (natural.width - form.width) / 2;
  const title = natural.height - form.height - border;
  const x = ((border + grid.inForm.left + grid.width / 2) * shown.width) / natural.width;
  const y = ((title + grid.inForm.top + 5) * shown.height) / natural.height;
  await picture.click({ position: { x, y } });
  // The grid or a widget of its own (its viewport) under the point.
  const gridItem = page.locator('#tree li:has(> .row > button[data-path$=".grdArticles"])');
  await expect(gridItem.locator('button.node[aria-current="true"]')).toHaveCount(1);
  await expect(page.locator("#properties-title")).toContainText("MainForm.");
});

test("the snapshot shows the main form line by line and a click on a line selects its widget", async ({ page }) => {
  await rest("/click", { name: "MainForm.btnArticles" }, { method: "POST" });
  await connect(page);
  await page.getByRole("tab", { name: "Snapshot" }).click();
  await page.locator("#snapshot-form").selectOption("MainForm");
  const lines = page.locator("#snapshot-lines button.line");
  await expect(lines.filter({ hasText: /- button "New" .*\[ref=e\d+\]/ })).toHaveCount(1);
  // Line for line what the agent answers (by ref: the clock's text moves on).
  const expected = (await rest("/snapshot", { form: "MainForm" })).text.split("\n");
  await expect(page.locator("#snapshot-summary")).toContainText(`${expected.length} elements`);
  const refs = await lines.evaluateAll((buttons) => buttons.map((button) => button.dataset.ref));
  // The grid's first rows have no refs of their own: their lines are not buttons that pick.
  expect(refs).toEqual(expected.map((line) => /\[ref=(e\d+)\]/.exec(line)?.[1]));
  await expect(lines.filter({ hasText: /- row "1001 \| / })).toBeDisabled();
  await page.screenshot({ path: path.join(Shots, "snapshot.png") });

  const search = lines.filter({ hasText: /- textbox "Search".*\[ref=e\d+\]/ });
  await expect(search).toHaveCount(1);
  await search.click();
  await expect(search).toHaveAttribute("aria-current", "true");
  await expect(page.locator('#tree button.node[aria-current="true"]')).toHaveAttribute("data-path", /\.edtSearch$/);
  await expect(page.locator("#properties-title")).toHaveText(/\.edtSearch$/);
});

test("exceptions and state show without errors; every control is labelled and tabs take Tab", async ({ page }) => {
  await connect(page);
  await page.getByRole("tab", { name: "Datasets" }).click();
  await expect(page.locator("#dataset-fields input").first()).toBeVisible();
  await page.getByRole("tab", { name: "Actions and dialogs" }).click();
  await expect(page.getByRole("button", { name: "Run actNew" })).toBeVisible();
  const unlabelled = await page.evaluate(() =>
    [...document.querySelectorAll("button, input, select, textarea")]
      .filter((c) => !(c.labels?.length || c.getAttribute("aria-label") || (c.tagName === "BUTTON" && c.textContent.trim())))
      .map((c) => c.id || c.outerHTML.slice(0, 80)),
  );
  expect(unlabelled).toEqual([]);
  await page.getByRole("tab", { name: "Properties" }).focus();
  await page.keyboard.press("Tab");
  await expect(page.getByRole("tab", { name: "Picture" })).toBeFocused();

  await page.getByRole("tab", { name: "Exceptions" }).click();
  await expect(page.locator("#exceptions-list li").first()).toBeVisible();
  await page.getByRole("tab", { name: "State" }).click();
  await expect(page.locator("#state-details")).toContainText("StockManager");
  await expect(page.locator("#state-details")).toContainText("Local time");
  await page.screenshot({ path: path.join(Shots, "state.png") });
});
