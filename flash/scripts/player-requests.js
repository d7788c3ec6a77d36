// The movie's requests: of the web through the embedding page, of this page's own files here. Part of
// the player page's closure (flash-player.js).

// The movie's requests of the web go to the embedding page, which makes them as its own.
var requestCount = 0;
var answers = new Map();
function onPageMessage(event) {
    var message = event.data || {};
    if (message.unmute === true && player) {
        player.volume = 1;
        return;
    }
    if (message.shareModule === true && message.port instanceof MessagePort) {
        if (emulatorModule)
            emulatorModule.compilation.giveTo(message.port);
        return;
    }
    var answer = answers.get(message.id);
    if (answer)
        answer(message);
}

function viaPage(url, request) {
    var id = ++requestCount;
    var body = request.method === 'POST' ? request.arrayBuffer() : Promise.resolve(null);
    return body.then(function (bytes) {
        var headers = [];
        request.headers.forEach(function (value, name) { headers.push([name, value]); });
        return new Promise(function (resolve, reject) {
            var waiting = null;
            var chunks = new ReadableStream({
                pull: function (controller) {
                    return new Promise(function (done) {
                        waiting = function (message) {
                            waiting = null;
                            if (message.chunk instanceof ArrayBuffer)
                                controller.enqueue(new Uint8Array(message.chunk));
                            else if (message.done)
                                controller.close();
                            else
                                controller.error(new TypeError('Failed to fetch ' + url.href));
                            if (!message.chunk)
                                answers.delete(id);
                            done();
                        };
                        page.postMessage({ pull: id });
                    });
                },
                cancel: function () {
                    answers.delete(id);
                    page.postMessage({ cancel: id });
                }
            }, { highWaterMark: 0 });
            answers.set(id, function (message) {
                if (message.head) {
                    var head = message.head;
                    var empty = [101, 204, 205, 304].indexOf(head.status) >= 0 || head.status < 200 || head.status > 599;
                    var response = new Response(empty ? null : chunks, {
                        status: head.status >= 200 && head.status <= 599 ? head.status : 200,
                        statusText: String(head.statusText || ''),
                        headers: head.headers
                    });
                    nativeDefineProperty(response, 'url', { value: String(head.url || url.href) });
                    nativeDefineProperty(response, 'redirected', { value: Boolean(head.redirected) });
                    if (empty)
                        page.postMessage({ cancel: id });
                    resolve(response);
                } else if (waiting) {
                    waiting(message);
                } else {
                    answers.delete(id);
                    reject(new TypeError('Failed to fetch ' + url.href));
                }
            });
            page.postMessage({ fetch: { id: id, url: url.href, method: request.method, headers: headers, body: bytes } },
                             bytes ? [bytes] : []);
        });
    });
}

// This engine's Fetch API refuses schemes of the program's own, and the emulator fetches its
// WebAssembly module with it. This page's own files are read with XMLHttpRequest; `started`, if
// given, is handed the request, which it may abort.
function readOwnFile(href, started) {
    return new Promise(function (resolve, reject) {
        var request = new XMLHttpRequest();
        request.open('GET', href);
        request.responseType = 'arraybuffer';
        request.onload = function () { resolve(request); };
        request.onerror = function () { reject(new TypeError('Failed to fetch ' + href)); };
        request.send();
        if (started)
            started(request);
    });
}

var nativeFetch = window.fetch;
window.fetch = function (input, init) {
    var request = new Request(input, init);
    var url = new URL(request.url, document.baseURI);
    if (/^https?:$/.test(url.protocol))
        return page ? viaPage(url, request) : Promise.reject(new TypeError('Failed to fetch ' + url.href));
    // Refused by the page's policy in any case, here without a report of each refusal: the H.264
    // decoder asks for its module so before it reads it from its own script.
    if (url.protocol === 'data:')
        return Promise.reject(new TypeError('Failed to fetch a data address'));
    if (url.protocol !== location.protocol)
        return nativeFetch.call(window, input, init);
    if (emulatorModule && url.href === emulatorModule.href && !emulatorModule.requested) {
        emulatorModule.requested = true;
        var headers = { 'Content-Type': 'application/wasm' };
        headers[CompiledModuleHeader] = 'yes';
        return Promise.resolve(new Response(new Uint8Array(0), { headers: headers }));
    }
    return readOwnFile(url.href).then(function (read) {
        return new Response(read.response, {
            status: read.status >= 200 && read.status < 600 ? read.status : 200,
            headers: { 'Content-Type': read.getResponseHeader('Content-Type') || '' }
        });
    });
};
