// The player page's hand-over of the emulator's module between the players of one page
// (flash/scripts/player-module.js), each player a closure of its own as in its own frame, with an
// empty module for the emulator's, read in the parts the player asks for, and its reads recorded.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');

const HandOverMs = 100;
const source = fs.readFileSync(process.argv[2], 'utf8');
const quickened = source.replace(/var ModuleHandOverMs = \d+;/, 'var ModuleHandOverMs = ' + HandOverMs + ';');
assert.notStrictEqual(quickened, source, 'the hand-over time is not where this test looks for it');
const emptyModule = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]).buffer;
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One player page: its module's read answers after readMs, with the status given.
function player({ readMs = 0, status = 200 } = {}) {
    const reads = [];
    const readOwnFile = (href, started) => {
        const request = { aborted: false, abort() { this.aborted = true; } };
        reads.push(request);
        started(request);
        const asked = new URL(href, 'xysc-flash://player/').searchParams;
        const parts = Number(asked.get('of') || 1), part = Number(asked.get('part') || 0);
        const from = Math.floor(emptyModule.byteLength * part / parts), to = Math.floor(emptyModule.byteLength * (part + 1) / parts);
        return wait(typeof readMs === 'function' ? readMs(part, parts) : readMs).then(() => ({ status, response: emptyModule.slice(from, to) }));
    };
    const window = {};
    // The engine's streaming compilation, which here notes whether its body was stopped.
    const stopped = [];
    const compileStreaming = (response) => new Response(response.body).arrayBuffer().then(
        (bytes) => WebAssembly.compile(bytes),
        (error) => { stopped.push(error); throw error; });
    const webAssembly = { compile: WebAssembly.compile, compileStreaming, Module: WebAssembly.Module };
    const readAndCompile = new Function('readOwnFile', 'window', 'location', 'document', 'WebAssembly',
                                        quickened + '\nreturn readAndCompile;')(readOwnFile, window, {}, {}, webAssembly);
    return { reads, stopped, readAndCompile };
}

// Each row: how the other player fares, and whether the waiting player reads the module itself.
const rows = [
    { name: 'a module compiled long after it was asked for is waited for', other: { readMs: 5 * HandOverMs }, readsItsOwn: false },
    { name: 'a module compiled already is sent at once', other: { readMs: 0 }, compiledFirst: true, readsItsOwn: false },
    { name: 'a player whose compilation fails sends its word, and the other reads its own', other: { status: 404 }, readsItsOwn: true },
    { name: 'a player that says nothing is not waited for', other: null, readsItsOwn: true },
    { name: 'a player that compiles for longer than the longest wait is not waited for', other: { readMs: 30 * HandOverMs },
      readsItsOwn: true },
    { name: 'a player that goes while it compiles is not waited for',
      other: { readMs: 10 * HandOverMs }, goesAfterMs: 2 * HandOverMs, readsItsOwn: true },
];

for (const row of rows) {
    test(row.name, async () => {
        const channel = new MessageChannel();
        let other = null;
        if (row.other) {
            const donorPage = player(row.other);
            other = donorPage.readAndCompile('module.wasm', false);
            other.compiled.catch(() => {});
            if (row.compiledFirst)
                await other.compiled;
            other.giveTo(channel.port1);
            if (row.goesAfterMs !== undefined)
                setTimeout(() => channel.port1.close(), row.goesAfterMs);
        }
        const waitingPage = player();
        const waiting = waitingPage.readAndCompile('module.wasm', true);
        waiting.takeFrom(channel.port2);
        const module = await waiting.compiled;
        assert.ok(module instanceof WebAssembly.Module);
        assert.strictEqual(waitingPage.reads.length > 0, row.readsItsOwn, 'whether it read its own module');
        channel.port1.close();
        if (other)
            await other.compiled.catch(() => {});
    });
}

test('a module read alone is compiled from its parts in their order, whichever comes first', async () => {
    const page = player({ readMs: (part, parts) => (parts - part) * 10 });
    const module = await page.readAndCompile('module.wasm', false).compiled;
    assert.ok(module instanceof WebAssembly.Module);
    assert.ok(page.reads.length > 1, 'read in one request');
});

test('a module handed over while the player reads its own stops that read and its compilation', async () => {
    const donorPage = player();
    const donor = donorPage.readAndCompile('module.wasm', false);
    await donor.compiled;
    const readingPage = player({ readMs: 20 * HandOverMs });
    const reading = readingPage.readAndCompile('module.wasm', false);
    const channel = new MessageChannel();
    donor.giveTo(channel.port1);
    reading.takeFrom(channel.port2);
    assert.ok((await reading.compiled) instanceof WebAssembly.Module);
    assert.ok(readingPage.reads.length > 0 && readingPage.reads.every((request) => request.aborted), 'its reads go on');
    await wait(HandOverMs);
    assert.strictEqual(readingPage.stopped.length, 1, 'its compilation goes on');
    channel.port1.close();
});
