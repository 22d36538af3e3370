// What the WebDriver end-to-end tests share: sessions through
// dorvik-webdriver with the official selenium-webdriver client, and the
// capabilities of the two programs they drive.
import assert from "node:assert/strict";
import { Builder } from "selenium-webdriver";

export const driverUrl = process.env.WEBDRIVER_URL;
assert.ok(driverUrl, "WEBDRIVER_URL names the driver");

// Stock Manager carries an agent of its own on port 8080 that reads its token
// from STOCKMANAGER_TOKEN; the driver starts it directly with a fresh one.
export const stockManager = {
  browserName: "",
  platformName: "linux",
  "dorvik:program": process.env.STOCKMANAGER,
  "dorvik:args": ["-nobrowser"],
  "dorvik:agentPort": 8080,
  "dorvik:tokenVariable": "STOCKMANAGER_TOKEN",
};

// Qt Designer, unmodified: started through dorvik-run.
export const designer = {
  browserName: "",
  platformName: "linux",
  "dorvik:program": process.env.DESIGNER || "/usr/lib/qt6/bin/designer",
  "dorvik:open": "inspect,control",
};

export const startSession = (capabilities) =>
  new Builder().usingServer(driverUrl).withCapabilities(capabilities).build();

// Rejects with the protocol's error of that class.
export async function refused(promise, errorClass, what) {
  await assert.rejects(promise, (e) => {
    assert.ok(e instanceof errorClass, `${what}: ${e.name} ${e.message}`);
    return true;
  });
}
