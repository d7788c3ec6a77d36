// The movie as the emulator is to play it: what its markup asks for, and whether its bytes are a movie
// at all. Part of the player page's closure (flash-player.js).

function flag(value, fallback) {
    if (value === undefined || value === null || value === '')
        return fallback;
    return !/^(false|no|0|never)$/i.test(String(value));
}

// The embed's attributes, as Flash Player read them, in the emulator's own terms.
function configOf(movie) {
    var p = movie.parameters || {};
    var config = {
        allowScriptAccess: scriptAccess,
        allowNetworking: /^(all|internal|none)$/i.test(p.allownetworking || '') ? p.allownetworking.toLowerCase() : 'all',
        openUrlMode: 'confirm',
        allowFullscreen: flag(p.allowfullscreen, false),
        parameters: p.flashvars || '',
        base: new URL(p.base || '.', movie.url).href,
        swfFileName: new URL(movie.url).pathname.split('/').pop() || 'movie.swf',
        data: movie.bytes
    };
    if (/^(window|opaque|transparent|direct|gpu)$/i.test(p.wmode || ''))
        config.wmode = p.wmode.toLowerCase();
    if (/^#?[0-9a-f]{6}$/i.test(p.bgcolor || ''))
        config.backgroundColor = '#' + p.bgcolor.replace('#', '');
    if (/^(low|medium|high|best|autolow|autohigh)$/i.test(p.quality || ''))
        config.quality = p.quality.toLowerCase();
    if (/^(showall|noborder|exactfit|noscale)$/i.test(p.scale || ''))
        config.scale = p.scale.toLowerCase();
    if (p.salign)
        config.salign = p.salign;
    return config;
}

// The movie as the emulator is to play it, or null for a broken one: a known signature, the
// length its header gives (no more than the cap), a stage of some size and tags that run to the
// End tag. The emulator would play a broken movie as far as it can (an empty white stage, at
// worst); a broken movie is not shown at all. A movie compressed with zlib is unpacked here, no
// further than its declared length, and handed on unpacked; one compressed with LZMA is left to
// the emulator, which unpacks no more than the declared length.
function readableMovie(bytes) {
    var data = new Uint8Array(bytes);
    if (data.length < 8)
        return Promise.resolve(null);
    var signature = String.fromCharCode(data[0], data[1], data[2]);
    var declared = new DataView(bytes).getUint32(4, true);
    if (data[3] === 0 || declared < 21 || declared > sizeCap)
        return Promise.resolve(null);
    if (signature === 'ZWS')
        return Promise.resolve(bytes);
    if (signature === 'FWS')
        return Promise.resolve(data.length === declared && tagsRunToTheEnd(data) ? bytes : null);
    if (signature !== 'CWS')
        return Promise.resolve(null);
    return inflate(data.subarray(8), declared - 8).then(function (body) {
        if (!body)
            return null;
        var whole = new Uint8Array(declared);
        whole.set(data.subarray(0, 8));
        whole[0] = 'F'.charCodeAt(0);
        whole.set(body, 8);
        return tagsRunToTheEnd(whole) ? whole.buffer : null;
    });
}

// Exactly the expected number of bytes out of a zlib stream, or null: reading stops as soon as
// the stream gives more. The engine unpacks all of a piece it is given at once, and zlib unpacks
// up to about a thousand times what it is given: the stream goes in a piece at a time, each only
// once the one before has been read, so a movie that unpacks to far more than it says never
// holds more than a few pieces' worth of memory.
var InflatePiece = 16 * 1024;
function inflate(compressed, expected) {
    var decompression = new DecompressionStream('deflate');
    var writer = decompression.writable.getWriter();
    var reader = decompression.readable.getReader();
    var body = new Uint8Array(expected);
    var size = 0;
    var stopped = false;
    function feed(offset) {
        if (stopped)
            return;
        if (offset >= compressed.byteLength) {
            writer.close().catch(function () {});
            return;
        }
        writer.ready.then(function () {
            writer.write(compressed.subarray(offset, offset + InflatePiece)).catch(function () {});
            feed(offset + InflatePiece);
        }, function () {});
    }
    function next() {
        return reader.read().then(function (part) {
            if (part.done)
                return size === expected ? body : null;
            if (size + part.value.byteLength > expected) {
                stopped = true;
                reader.cancel().catch(function () {});
                return null;
            }
            body.set(part.value, size);
            size += part.value.byteLength;
            return next();
        });
    }
    feed(0);
    return next().catch(function () {
        stopped = true;
        return null;
    });
}

function tagsRunToTheEnd(data) {
    var view = new DataView(data.buffer, data.byteOffset, data.byteLength);
    var rectBits = data[8] >> 3;
    var fields = [];
    for (var i = 0, bit = 5; i < 4; ++i, bit += rectBits) {
        var value = 0;
        for (var b = 0; b < rectBits; ++b) {
            var at = 8 * 8 + bit + b;
            value = value * 2 + ((data[at >> 3] >> (7 - (at & 7))) & 1);
        }
        if (rectBits > 0 && value >= Math.pow(2, rectBits - 1))
            value -= Math.pow(2, rectBits);
        fields.push(value);
    }
    var width = (fields[1] - fields[0]) / 20, height = (fields[3] - fields[2]) / 20;
    if (!(width > 0 && height > 0 && width <= 8192 && height <= 8192))
        return false;
    var position = 8 + Math.ceil((5 + 4 * rectBits) / 8) + 4;
    while (position + 2 <= data.length) {
        var header = view.getUint16(position, true);
        var length = header & 0x3f;
        position += 2;
        if (length === 0x3f) {
            if (position + 4 > data.length)
                return false;
            length = view.getUint32(position, true);
            position += 4;
        }
        if (position + length > data.length)
            return false;
        position += length;
        if (header >> 6 === 0)
            return true;
    }
    return false;
}
