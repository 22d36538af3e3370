// The guide's pictures, taken through the agent of the running demo (started
// by make_pictures.sh): its main form by /screenshot, then the browser client
// in Debian's chromium with a button's properties, and its view of the
// main form's /snapshot.
// Usage: node pictures.mjs OUTPUT_DIR   (DEMO_BASE_URL, STOCKMANAGER_TOKEN set)
import { writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const Here = path.dirname(fileURLToPath(import.meta.url));
// Playwright as the end-to-end tests pin it (tests/e2e/package-lock.json).
const { chromium } = createRequire(path.join(Here, "../tests/e2e/package.json"))("@playwright/test");

const Output = process.argv[2];
const Agent = process.env.DEMO_BASE_URL;
const Token = process.env.STOCKMANAGER_TOKEN;
const Pages = "http://127.0.0.1:8081/";

async function rest(method, endpoint) {
  const response = await fetch(Agent + endpoint, { method, headers: { Authorization: `Bearer ${Token}` } });
  if (!response.ok) throw new Error(`${method} ${endpoint}: ${response.status} ${await response.text()}`);
  return response;
}

async function save(name, bytes) {
  const file = path.join(Output, name);
  await writeFile(file, bytes);
  console.log(`wrote ${file}`);
}

// The demo as the agent sees it.
await rest("POST", "/click?name=MainForm.btnArticles");
await rest("POST", "/dataset?name=cdsArticle&op=goto&row=3");
await save("demo.png", Buffer.from(await (await rest("GET", "/screenshot?name=MainForm&raw=true")).arrayBuffer()));

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH || "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 760 } });
  await page.goto(Pages);
  await page.getByLabel("Token").fill(Token);
  await page.getByRole("button", { name: "Connect" }).click();
  await page.locator("#workspace").waitFor();

  // The tree filtered to one button, its properties beside it.
  await page.getByLabel("Filter by name or class").fill("btnNew");
  await page.locator('#tree button.node[data-path$=".btnNew"]').click();
  await page.locator("#properties-title").filter({ hasText: "btnNew" }).waitFor();
  await save("browser-client.png", await page.screenshot());

  // The main form's snapshot: one line per element, with its ref.
  await page.getByRole("tab", { name: "Snapshot" }).click();
  await page.locator("#snapshot-form").selectOption("MainForm");
  await page.locator("#snapshot-lines button.line").first().waitFor();
  await save("snapshot.png", await page.screenshot());
} finally {
  await browser.close();
}
