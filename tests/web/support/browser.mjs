// The two browsers the page is tested in, Debian's chromium and firefox-esr,
// both headless under puppeteer-core (over CDP and WebDriver BiDi).
import puppeteer from 'puppeteer-core';

export const kBrowsers = ['chromium', 'firefox'];

const kChromiumFlags = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
// Firefox would otherwise call home, check for updates and offer its own
// start pages.
const kFirefoxPrefs = {
  'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false, 'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.enabled': false, 'network.captive-portal-service.enabled': false,
};

// `env` is added to the browser's environment (the sound server).
export function launchBrowser(name, env = {}) {
  const common = { headless: true, env: { ...process.env, ...env }, defaultViewport: null };
  if (name === 'chromium') {
    return puppeteer.launch({ ...common, browser: 'chrome',
      executablePath: process.env.POMELIRA_CHROMIUM || '/usr/bin/chromium', args: kChromiumFlags,
      // The driver mutes chromium by default: its sound would never reach the sink.
      ignoreDefaultArgs: ['--mute-audio'] });
  }
  if (name === 'firefox') {
    // POMELIRA_BROWSER_TRACE=1 prints the driver's side of every command.
    const trace = process.env.POMELIRA_BROWSER_TRACE ? { 'remote.log.level': 'Trace', 'remote.log.truncate': false } : {};
    return puppeteer.launch({ ...common, browser: 'firefox', dumpio: Boolean(process.env.POMELIRA_BROWSER_TRACE),
      executablePath: process.env.POMELIRA_FIREFOX || '/usr/bin/firefox-esr', extraPrefsFirefox: { ...kFirefoxPrefs, ...trace } });
  }
  throw new Error(`no browser ${name}: one of ${kBrowsers.join(', ')}`);
}
