// SPDX-License-Identifier: GPL-3.0-or-later
// Uploads a record through the upload page in Debian's chromium, then
// deletes it through its link, as a person at a laptop would. The deck's
// questions are answered by the test that runs this script.
//   node upload-through-page.mjs BASE_URL RECORD_PATH
// Prints one line per step; exits non-zero on the first thing that is wrong.
import { fail, launchBrowser } from './browser.mjs';
import path from 'node:path';

const [baseUrl, recordPath] = process.argv.slice(2);
const recordName = path.basename(recordPath);
const shownName = recordName.replace(/\.[^.]*$/, '');
const questionTimeout = 120000;

const { context, close } = await launchBrowser();
try {
    const page = context.pages()[0] || await context.newPage();
    const failures = [];
    page.on('requestfailed', request => {
        // The browser's own guess at a site icon is refused by design.
        if (!request.url().endsWith('/favicon.ico'))
            failures.push(`${request.url()}: ${request.failure()?.errorText}`);
    });

    const first = await page.goto(baseUrl, { timeout: 30000 });
    if (!first || first.status() !== 200)
        fail(`the page answered ${first && first.status()}`);
    if (await page.locator('h1').innerText() !== 'Solmira')
        fail('the page has no title');
    const iconWidth = await page.locator('img[src="/SolmiraIcon.jpg"]').evaluate(image => image.complete && image.naturalWidth);
    if (!iconWidth)
        fail('the icon did not load');
    console.log('PAGE');

    await page.setInputFiles('input[name="uploadfile"]', recordPath);
    await Promise.all([
        page.waitForNavigation({ timeout: questionTimeout }),
        page.click('input[type="submit"]'),
    ]);
    const cells = await page.locator('td').allInnerTexts();
    if (!cells.includes(shownName))
        fail(`the returned page does not list ${shownName}: ${cells.join(' | ')}`);
    console.log('UPLOADED');

    const link = page.locator(`a[href="/delete/${encodeURIComponent(recordName)}"]`);
    await Promise.all([
        page.waitForNavigation({ timeout: questionTimeout }),
        link.click(),
    ]);
    const left = await page.locator('td').allInnerTexts();
    if (left.includes(shownName))
        fail(`the page still lists ${shownName} after the delete`);
    console.log('DELETED');

    if (failures.length > 0)
        fail(`requests failed: ${failures.join('; ')}`);
} catch (error) {
    fail(error.message.split('\n')[0]);
} finally {
    await close();
}
