// The browser client's tests: Debian's chromium, never a downloaded browser;
// everything they write stays outside the project.
import { defineConfig } from "@playwright/test";
import os from "node:os";
import path from "node:path";

const Output = process.env.WEB_TEST_OUTPUT || path.join(os.tmpdir(), "dorvik-web-tests");

export default defineConfig({
  testDir: ".",
  testMatch: "web_client.spec.mjs",
  outputDir: path.join(Output, "results"),
  workers: 1,
  fullyParallel: false,
  retries: 0,
  timeout: 60_000,
  expect: { timeout: 15_000 },
  reporter: [["list"]],
  use: {
    baseURL: "http://127.0.0.1:8081",
    viewport: { width: 1280, height: 800 },
    launchOptions: {
      executablePath: process.env.CHROMIUM_PATH || "/usr/bin/chromium",
      args: [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
      ],
    },
  },
});
