// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser scripts share: Debian's chromium found on PATH, started
// headless with a profile of its own and none of its calls to the outside
// (this machine's network is closed), and the way a script says it failed.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

function chromiumOnPath() {
    for (const folder of (process.env.PATH || '').split(path.delimiter)) {
        const candidate = path.join(folder, 'chromium');
        if (fs.existsSync(candidate))
            return candidate;
    }
    throw new Error('chromium is not on PATH (scripts/setup test installs it)');
}

export function fail(message) {
    console.log(`FAILED ${message}`);
    process.exitCode = 1;
}

// The browser, and how to end it: closed, and its profile gone.
export async function launchBrowser() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'solmira-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumOnPath(),
        headless: true,
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'],
    });
    const close = async () => {
        await context.close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return { context, close };
}
