// Stock Manager through dorvik-webdriver with the official selenium-webdriver
// client: a new article from btnNew read back from the grid, typing, key
// chords, pictures, the about box answered as an alert, and every refusal as
// the protocol names it.
import assert from "node:assert/strict";
import { By, Key, error, until } from "selenium-webdriver";
import { Command } from "selenium-webdriver/lib/command.js";
import { refused, startSession, stockManager } from "./webdriver_client.mjs";

const PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const isPng = (base64) => assert.deepEqual([...Buffer.from(base64, "base64").subarray(0, 8)], PNG);

const driver = await startSession(stockManager);
try {
  const capabilities = await driver.getCapabilities();
  assert.equal(capabilities.get("platformName"), "linux");
  assert.equal(capabilities.get("browserName"), "");
  assert.equal(capabilities.get("dorvik:program"), stockManager["dorvik:program"]);
  assert.match(await driver.getTitle(), /Stock Manager/);

  const grid = await driver.findElement(By.id("grdArticles"));
  // Two clicks on a cell within the double-click time are a double click:
  // the grid opens its editor there; Escape closes it again.
  const { width, height } = await grid.getRect();
  const firstCell = { origin: grid, x: -Math.floor(width / 2) + 45, y: -Math.floor(height / 2) + 33 };
  assert.equal((await grid.findElements(By.tagName("textbox"))).length, 0);
  await driver.actions().move(firstCell).press().release().pause(100).press().release().perform();
  await driver.wait(async () => (await grid.findElements(By.tagName("textbox"))).length === 1, 10000, "the cell's editor");
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await driver.wait(async () => (await grid.findElements(By.tagName("textbox"))).length === 0, 10000, "the editor closed");

  // btnNew by id appends a row to the grid.
  const rowsBefore = (await grid.getText()).split("\n");
  await driver.findElement(By.id("btnNew")).click();
  await driver.wait(async () => (await grid.getText()).split("\n").length === rowsBefore.length + 1, 10000, "the new row");
  const newRow = (await grid.getText()).split("\n").at(-1);
  assert.match(newRow, /New article/, newRow);

  // Typing into a field, then a key chord through the Actions API.
  const description = await driver.findElement(By.css("textbox[name='Description']"));
  await description.clear();
  await description.sendKeys("Gauge block set");
  assert.equal(await description.getText(), "Gauge block set");
  assert.equal(await description.getDomAttribute("class"), "TDataEdit");
  await description.sendKeys(Key.chord(Key.CONTROL, "a"), "Calipers");
  assert.equal(await description.getText(), "Calipers");
  assert.equal(await description.getProperty("text"), "Calipers");
  assert.equal(await description.isDisplayed(), true);
  assert.equal(await description.isEnabled(), true);
  const rect = await description.getRect();
  assert.ok(rect.width > 0 && rect.height > 0, JSON.stringify(rect));

  // Pictures of the window and of one element.
  isPng(await driver.takeScreenshot());
  isPng(await description.takeScreenshot());
  assert.match(await driver.getPageSource(), /<button name="New" class="QPushButton" objectName="btnNew"/);

  // The about box is a modal dialog: the alert commands read and answer it.
  await driver.findElement(By.xpath("//checkbox[@name='Log']")).click();
  await driver.findElement(By.id("btnAbout")).click();
  await driver.wait(until.alertIsPresent(), 10000);
  const handles = await driver.getAllWindowHandles();
  assert.equal(handles.length, 2, `the about box is a window of its own: ${handles}`);
  const main = await driver.getWindowHandle();
  await driver.switchTo().window(handles.find((h) => h !== main));
  const aboutButton = await driver.findElement(By.tagName("button"));
  await driver.switchTo().window(main);
  const alert = await driver.switchTo().alert();
  assert.match(await alert.getText(), /This window is modal/);
  await alert.accept();
  await driver.wait(async () => (await driver.getAllWindowHandles()).length === 1, 10000);

  // Refusals, each as the protocol names it, one after the other.
  const hidden = await driver.findElement(By.id("btnApply")); // on a tab page not in front
  assert.equal(await hidden.isDisplayed(), false);
  const disabled = await driver.findElement(By.xpath("//button[@enabled='false'][1]"));
  assert.equal(await disabled.isEnabled(), false);
  const raw = (name, parameters) => {
    const command = new Command(name);
    for (const [key, value] of Object.entries(parameters)) command.setParameter(key, value);
    return driver.execute(command);
  };
  const refusals = [
    ["no such element", () => driver.findElement(By.id("noSuchControl")), error.NoSuchElementError],
    ["no such element below an element", () => grid.findElement(By.id("btnNew")), error.NoSuchElementError],
    ["stale element reference", () => aboutButton.click(), error.StaleElementReferenceError],
    ["not interactable: hidden", () => hidden.click(), error.ElementNotInteractableError],
    ["not interactable: disabled", () => disabled.sendKeys("x"), error.ElementNotInteractableError],
    ["no such window", () => driver.switchTo().window("e999999"), error.NoSuchWindowError],
    ["no such alert", () => driver.switchTo().alert().getText(), error.NoSuchAlertError],
    ["invalid selector", () => driver.findElement(By.xpath("//button[")), error.InvalidSelectorError],
    ["invalid argument: strategy", () => raw("findElement", { using: "shape", value: "x" }), error.InvalidArgumentError],
    ["invalid argument: timeouts", () => raw("setTimeout", { implicit: -1 }), error.InvalidArgumentError],
  ];
  for (const [what, attempt, errorClass] of refusals) await refused(attempt(), errorClass, what);
} finally {
  await driver.quit();
}

// Programs that do not start, or capabilities that match no program.
const notCreated = [
  ["a program that is not there", { ...stockManager, "dorvik:program": "/nonexistent/program" }],
  ["a program that ends without an agent", { browserName: "", "dorvik:program": "/bin/true" }],
  ["a browser", { browserName: "firefox", "dorvik:program": "/bin/true" }],
  ["no program", { browserName: "" }],
];
for (const [what, capabilities] of notCreated)
  await refused(startSession(capabilities), error.SessionNotCreatedError, what);
// Port 8080 is free again: the session's program ended with the session.
await refused(fetch("http://127.0.0.1:8080/nop"), TypeError, "Stock Manager ended with its session");
console.log("Stock Manager through dorvik-webdriver: done");
