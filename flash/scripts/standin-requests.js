// How a movie's requests are made: by this page for its own origin, with its cookies, for a movie of
// that origin; by the viewer for any other, without them; and what a movie may read of another host's
// answer. Part of the stand-in's closure (flash-standin.js).

// A movie comes only from a web address, and reaches only the web; only this page's own origin is
// reached with its cookies, and only for a movie of this origin (the movie itself included): a movie
// of another host reaches this page's origin as it reaches any other host, without them, by the
// viewer, which decides which hosts may be reached at all (MovieHostGate); with "none" for
// allownetworking, nothing is. As under Flash Player, that movie reads this origin's answers only as
// far as this origin grants it (its CORS headers or its /crossdomain.xml), or what it would be shown.
function mayReach(url) {
    return /^https?:$/.test(url.protocol);
}
function withCookies(url, movieOrigin) {
    return url.origin === location.origin && movieOrigin === location.origin;
}

// One request's answer, read a chunk at a time: head resolves with the status and headers, read()
// as a stream reader's does.
function pageSource(url, init) {
    var reader = null;
    var cancelled = false;
    var head = fetch(url, init).then(function (response) {
        reader = response.body ? response.body.getReader() : null;
        if (cancelled && reader)
            reader.cancel();
        var headers = [];
        response.headers.forEach(function (value, name) { headers.push([name, value]); });
        return { status: response.status, statusText: response.statusText, headers: headers, url: response.url,
                 redirected: response.redirected };
    });
    return {
        head: head,
        read: function () { return reader ? reader.read() : Promise.resolve({ done: true }); },
        cancel: function () {
            cancelled = true;
            if (reader)
                reader.cancel();
        }
    };
}

// Bytes as base64 text, the way a body a movie sends to another host travels in the address.
function base64Of(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
}

// A request to another origin, made by the viewer for the movie's line.
function gateSource(url, init, line) {
    var id = null;
    var cancelled = false;
    function ask(path, fields, binary) {
        return new Promise(function (resolve, reject) {
            fields.token = line.token;
            var request = new XMLHttpRequest();
            request.open('GET', callsAddress + path + '?' + new URLSearchParams(fields).toString());
            if (binary)
                request.responseType = 'arraybuffer';
            request.onload = function () { resolve(request); };
            request.onerror = function () { reject(new TypeError('Failed to fetch ' + url)); };
            request.send();
        });
    }
    function cancelOnViewer() {
        if (id !== null)
            ask('/cancel', { id: id }).catch(function () {});
    }
    var head = ask('/fetch', {
        url: url, method: init.method, headers: JSON.stringify(init.headers || []),
        body: init.body ? base64Of(new Uint8Array(init.body)) : ''
    }).then(function (request) {
        var answer = JSON.parse(request.responseText);
        if (!answer.head)
            throw new TypeError('Failed to fetch ' + url);
        id = answer.id;
        if (cancelled)
            cancelOnViewer();
        return answer.head;
    });
    return {
        head: head,
        read: function () {
            return head.then(function () {
                return ask('/read', { id: id }, true);
            }).then(function (request) {
                if ((request.getResponseHeader('Content-Type') || '').indexOf('application/octet-stream') === 0)
                    return { done: false, value: new Uint8Array(request.response) };
                if (JSON.parse(new TextDecoder().decode(request.response)).done)
                    return { done: true };
                throw new TypeError('Failed to fetch ' + url);
            });
        },
        cancel: function () {
            cancelled = true;
            cancelOnViewer();
        }
    };
}

// A request made by this page for its own origin with its cookies, by the viewer for any other and
// for a request without them.
function openSource(url, method, headers, body, withCookies, line) {
    var init = { method: method, headers: headers, credentials: withCookies ? 'include' : 'omit', redirect: 'follow' };
    if (body)
        init.body = body;
    if (!withCookies || new URL(url).origin !== location.origin)
        return gateSource(url, init, line);
    init.mode = 'same-origin';
    return pageSource(url, init);
}

// At least the given number of bytes from the start of the answer, or all of it if shorter.
function readStart(source, length) {
    var parts = [];
    var size = 0;
    function next() {
        return source.read().then(function (part) {
            if (!part.done) {
                parts.push(part.value);
                size += part.value.byteLength;
            }
            if (part.done || size >= length) {
                var bytes = new Uint8Array(size);
                var at = 0;
                parts.forEach(function (value) { bytes.set(value, at); at += value.byteLength; });
                return { bytes: bytes, done: part.done };
            }
            return next();
        });
    }
    return next();
}

// What Flash Player showed from any host without asking it: a movie, an image, a sound or a video.
function isShownContent(bytes) {
    var start = String.fromCharCode.apply(null, bytes.subarray(0, 4));
    return /^(FWS|CWS|ZWS|FLV|GIF8|ID3)/.test(start) || /^.PNG/.test(start)
        || (bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) || (bytes[0] === 0xff && (bytes[1] & 0xe0) === 0xe0);
}

// Whether a host's policy file grants the movie's host, as Flash Player read one.
function policyGrants(text, movieHost) {
    var policy = new DOMParser().parseFromString(text, 'text/xml');
    var root = policy.documentElement;
    if (!root || root.nodeName !== 'cross-domain-policy' || policy.getElementsByTagName('parsererror').length)
        return false;
    var control = root.getElementsByTagName('site-control')[0];
    if (control && /^none$/i.test(control.getAttribute('permitted-cross-domain-policies') || ''))
        return false;
    return Array.from(root.getElementsByTagName('allow-access-from')).some(function (rule) {
        var domain = (rule.getAttribute('domain') || '').toLowerCase();
        if (domain === '*')
            return true;
        if (domain.indexOf('*.') === 0)
            return movieHost.endsWith(domain.slice(1));
        return domain === movieHost;
    });
}

// The answer's bytes, or null past the cap: reading stops there.
function readCapped(source, start, progress) {
    var chunks = [start];
    var size = start.byteLength;
    function next() {
        return source.read().then(function (part) {
            if (part.done)
                return new Blob(chunks).arrayBuffer();
            size += part.value.byteLength;
            if (size > sizeCap) {
                source.cancel();
                return null;
            }
            chunks.push(part.value);
            progress(size);
            return next();
        });
    }
    return next();
}
