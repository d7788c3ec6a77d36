// What the player page's H.264 decoder costs: CPU time per second of video, for scripts/bench.sh --h264.
// Decodes each FLV given (H.264, baseline) with the build's tinyh264, in Node.js's WebAssembly engine
// (the engine's own, V8), as the player page feeds it: a picture's NAL units after start codes.
//   node bench/h264-decoding.js BUILD_DIR FILE.flv FRAMES_PER_SECOND [FILE.flv FRAMES_PER_SECOND...]
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [buildDir, ...clips] = process.argv.slice(2);
const context = { console, Promise, Uint8Array, WebAssembly, setTimeout, clearTimeout };
context.self = context;
context.globalThis = context;
context.location = { href: 'file:///' };
vm.createContext(context);
vm.runInContext(fs.readFileSync(path.join(buildDir, 'third_party/ruffle/patched/tinyh264.js'), 'utf8'), context);

const StartCode = Buffer.from([0, 0, 0, 1]);

function tagsOf(file) {
    const bytes = fs.readFileSync(file);
    const tags = { configuration: null, pictures: [] };
    for (let at = 13; at + 11 <= bytes.length;) {
        const size = bytes.readUIntBE(at + 1, 3);
        const data = bytes.subarray(at + 11, at + 11 + size);
        if (bytes[at] === 9 && (data[0] & 0x0f) === 7) {
            if (data[1] === 0)
                tags.configuration = data.subarray(5);
            else if (data[1] === 1)
                tags.pictures.push(data.subarray(5));
        }
        at += 11 + size + 4;
    }
    return tags;
}

function parameterSets(record) {
    const parts = [];
    let at = 5;
    for (const mask of [0x1f, 0xff]) {
        const count = record[at++] & mask;
        for (let i = 0; i < count; ++i) {
            const size = record.readUInt16BE(at);
            parts.push(StartCode, record.subarray(at + 2, at + 2 + size));
            at += 2 + size;
        }
    }
    return Buffer.concat(parts);
}

function byteStream(picture) {
    const parts = [];
    for (let at = 0; at + 4 <= picture.length;) {
        const size = picture.readUInt32BE(at);
        parts.push(StartCode, picture.subarray(at + 4, at + 4 + size));
        at += 4 + size;
    }
    return Buffer.concat(parts);
}

(async () => {
    const module = await context.xyscTinyH264.TinyH264();
    for (let i = 0; i + 1 < clips.length; i += 2) {
        const file = clips[i], framesPerSecond = Number(clips[i + 1]);
        const tags = tagsOf(file);
        const inputs = tags.pictures.map(byteStream);
        let pictures = 0, width = 0, height = 0;
        const decoder = new context.xyscTinyH264.TinyH264Decoder(module, (picture, w, h) => {
            ++pictures;
            width = w;
            height = h;
        });
        decoder.decode(parameterSets(tags.configuration));
        const before = process.cpuUsage();
        for (const input of inputs)
            decoder.decode(input);
        const used = process.cpuUsage(before);
        decoder.release();
        const seconds = inputs.length / framesPerSecond;
        const kbits = fs.statSync(file).size * 8 / 1000 / seconds;
        console.log(`h264 ${path.basename(file)} ${width}x${height} ${framesPerSecond} fps ${kbits.toFixed(0)} kbit/s: `
                    + `${pictures} of ${inputs.length} pictures, `
                    + `${((used.user + used.system) / 1000 / seconds).toFixed(0)} ms of CPU per second of video`);
    }
})();
