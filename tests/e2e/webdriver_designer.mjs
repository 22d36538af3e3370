// Qt Designer, unmodified, started through capabilities, and Stock Manager
// in a second session at the same time: File/New found by XPath in the page
// source, the New Form dialog answered as an alert, and a Push Button
// dragged from the widget box onto the form through the Actions API.
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { designer, startSession, stockManager } from "./webdriver_client.mjs";

const [qtDesigner, stock] = await Promise.all([startSession(designer), startSession(stockManager)]);
try {
  // Designer starts with its modal New Form dialog: Create accepts it.
  await qtDesigner.wait(until.alertIsPresent(), 20000);
  await (await qtDesigner.switchTo().alert()).accept();
  await qtDesigner.wait(async () => (await qtDesigner.getAllWindowHandles()).length === 1, 10000);
  await qtDesigner.switchTo().window((await qtDesigner.getAllWindowHandles())[0]);

  // The two sessions are two programs.
  assert.match(await stock.getTitle(), /Stock Manager/);
  assert.doesNotMatch(await qtDesigner.getTitle(), /Stock Manager/);
  assert.equal((await stock.findElements(By.id("btnNew"))).length, 1);
  assert.equal((await qtDesigner.findElements(By.id("btnNew"))).length, 0);

  // File/New through XPath over the page source, which holds the menus.
  const source = await qtDesigner.getPageSource();
  assert.match(source, /<menuitem name="New\.\.\." class="QAction"/);
  const newEntry = await qtDesigner.findElement(
    By.xpath("//menubar/menuitem[@name='File']/menuitem[starts-with(@name,'New')]"),
  );
  assert.equal(await newEntry.getDomAttribute("shortcut"), "Ctrl+N");
  await newEntry.click();
  await qtDesigner.wait(until.alertIsPresent(), 10000);
  await (await qtDesigner.switchTo().alert()).dismiss();

  // The Buttons category's list: Push Button is its first entry.
  let buttons;
  for (const list of await qtDesigner.findElements(By.tagName("list")))
    if ((await list.getText()).startsWith("Push Button\n")) buttons = list;
  assert.ok(buttons, "the widget box's Buttons list");
  const form = await qtDesigner.findElement(By.xpath("//dialog[@objectName='Dialog']"));
  assert.equal((await qtDesigner.findElements(By.id("pushButton"))).length, 0);
  const { width, height } = await buttons.getRect();
  await qtDesigner
    .actions()
    .move({ origin: buttons, x: -Math.floor(width / 2) + 40, y: -Math.floor(height / 2) + 12 })
    .press()
    .move({ origin: form, x: 0, y: -40, duration: 200 })
    .release()
    .perform();
  await qtDesigner.wait(async () => (await qtDesigner.findElements(By.id("pushButton"))).length === 1, 10000);
  const dropped = await qtDesigner.findElement(By.xpath("//dialog[@objectName='Dialog']//button[@objectName='pushButton']"));
  assert.equal(await dropped.getDomAttribute("class"), "QPushButton");
} finally {
  await Promise.all([qtDesigner.quit(), stock.quit()]);
}
console.log("Qt Designer and Stock Manager at once through dorvik-webdriver: done");
