// SPDX-License-Identifier: GPL-3.0-or-later
// Uploads each file through the upload page in Debian's chromium and
// expects the page back each time, whatever the deck answers or refuses:
// a declined or too large upload must not end in a reset, nor make the
// browser send the upload again.
//   node decline-through-page.mjs BASE_URL FILE...
// Prints "PAGE BACK name posts" per file; exits non-zero on the first
// thing that is wrong.
import { fail, launchBrowser } from './browser.mjs';
import path from 'node:path';

const [baseUrl, ...files] = process.argv.slice(2);
const answerTimeout = 120000;

const { context, close } = await launchBrowser();
try {
    const page = context.pages()[0] || await context.newPage();
    let posts = 0;
    const failures = [];
    page.on('request', request => { if (request.method() === 'POST') ++posts; });
    page.on('requestfailed', request => {
        if (!request.url().endsWith('/favicon.ico'))
            failures.push(`${request.url()}: ${request.failure()?.errorText}`);
    });
    for (const file of files) {
        await page.goto(baseUrl, { timeout: 30000 });
        posts = 0;
        await page.setInputFiles('input[name="uploadfile"]', file);
        const [answer] = await Promise.all([
            page.waitForNavigation({ timeout: answerTimeout }),
            page.click('input[type="submit"]'),
        ]);
        if (!answer || answer.status() !== 200)
            fail(`${path.basename(file)}: the upload answered ${answer && answer.status()}`);
        else if (await page.locator('h1').innerText() !== 'Solmira')
            fail(`${path.basename(file)}: the answer is not the page`);
        console.log(`PAGE BACK ${path.basename(file)} ${posts}`);
    }
    if (failures.length > 0)
        fail(`requests failed: ${failures.join('; ')}`);
} catch (error) {
    fail(error.message.split('\n')[0]);
} finally {
    await close();
}
