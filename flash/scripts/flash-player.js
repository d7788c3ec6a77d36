// The page that plays one Flash movie in the bundled emulator (Ruffle), filling its frame. The page
// that embeds the movie sends it here as bytes, with the markup's parameters. A broken movie, or one the
// emulator cannot play, leaves the frame black: the emulator's own error screens are never shown.
//
// The movie is treated as hostile. It runs in the player origin of the page that embeds it, and this
// page runs no script but its own and the emulator's (its Content-Security-Policy). A movie opens a
// window or navigates only in answer to a click on it (or a key pressed in it), as Flash Player let it.
(function () {
    'use strict';

    // The largest movie played; a compressed one is unpacked no further.
    var sizeCap = 64 * 1024 * 1024;

    // The origin that embeds the movies of this player origin: the host, read back from hexadecimal.
    var embeddingOrigin = (function () {
        var digits = location.hostname.replace(/\./g, '');
        var bytes = new Uint8Array(digits.length / 2);
        for (var i = 0; i < bytes.length; ++i)
            bytes[i] = parseInt(digits.substr(2 * i, 2), 16);
        return new TextDecoder().decode(bytes);
    })();

    // A movie opens a window only in answer to a recent click or key press in this frame, as Flash
    // Player let it. The engine lets a click count in every frame of its origin, and the movies of one
    // page share their player origin: the click must have reached this frame itself, within the
    // engine's lifespan of a click (five seconds).
    var lastInputHere = -Infinity;
    ['pointerdown', 'mousedown', 'keydown', 'touchstart'].forEach(function (type) {
        window.addEventListener(type, function (event) {
            if (event.isTrusted)
                lastInputHere = performance.now();
        }, true);
    });
    var clickedRecently = function () {
        return navigator.userActivation.isActive && performance.now() - lastInputHere < 5000;
    };
    // The emulator asks before it opens any address (openUrlMode "confirm"); no dialog is ever shown,
    // and what it may open is decided where it opens it (window.open below).
    window.confirm = function () { return true; };

    // The movie's link to the page that embeds it: its requests and the callbacks it offers travel over
    // the channel that page gives with the movie. Calls between the movie and the page's scripts, which
    // Flash answered at once, travel over the viewer's line for the movie (the calls scheme at this
    // player origin's host), with the token the embedding page gave: a call waits in a synchronous
    // request, which brings back the answer or a call the page makes meanwhile, run here first.
    var page = null;
    var token = '';
    var scriptAccess = false;
    var callsAddress = '';

    function lineRequest(path, fields) {
        var query = new URLSearchParams(fields);
        query.set('token', token);
        var request = new XMLHttpRequest();
        try {
            request.open('GET', callsAddress + path + '?' + query.toString(), false);
            request.send();
            return request.status === 200 ? JSON.parse(request.responseText) : {};
        } catch (e) {
            return {};
        }
    }
    function asLineValue(value) {
        if (value === undefined)
            return '[]';
        try {
            return JSON.stringify([value]);
        } catch (e) {
            return '[]';
        }
    }
    // Sends the request, runs each call of the page that comes back instead of the answer, and gives
    // the answer.
    function converse(path, fields) {
        var message = lineRequest(path, fields);
        while (message && message.call !== undefined) {
            if (typeof message.frame === 'string') {
                runForOtherPlayer(message);
                message = lineRequest('/wait', {});
            } else {
                message = lineRequest('/answer', { id: message.id, value: asLineValue(runPageCall(message.call)) });
            }
        }
        return message && message.answered ? message.value : undefined;
    }
    // The players of the page that embeds this one share this page's thread: while this one waits in a
    // call, a call for another comes here, and runs in that player's page, found by its frame's name.
    // It answers over its own line.
    function runForOtherPlayer(message) {
        var other = null;
        try {
            other = nativeOpen.call(window, '', message.frame);
            if (other && other !== window && typeof other.xyscRunCall === 'function')
                other.xyscRunCall(message.call, message.id);
        } catch (e) {
        }
    }
    Object.defineProperty(window, 'xyscRunCall', {
        value: function (call, id) {
            converse('/answer', { id: id, value: asLineValue(runPageCall(call)) });
        }
    });
    // What the page asks of the movie: a callback it offered, or one of Flash's own methods of its element.
    var flashMethods = {
        PercentLoaded: function () { return player.PercentLoaded(); },
        IsPlaying: function () { return player.isPlaying; },
        Play: function () { player.play(); },
        StopPlay: function () { player.pause(); }
    };
    function runPageCall(call) {
        if (!player || !call || !Array.isArray(call.args))
            return undefined;
        try {
            if (typeof call.flash === 'string' && Object.prototype.hasOwnProperty.call(flashMethods, call.flash))
                return flashMethods[call.flash]();
            if (typeof call.name === 'string' && scriptAccess)
                return player.ruffle().callExternalInterface.apply(player.ruffle(), [call.name].concat(call.args));
        } catch (e) {
        }
        return undefined;
    }
    // The page's calls reach the movie through a request held open for them.
    function pollLine() {
        var request = new XMLHttpRequest();
        var asked = performance.now();
        request.open('GET', callsAddress + '/poll?' + new URLSearchParams({ token: token }).toString());
        request.onload = function () {
            var message = {};
            try {
                message = JSON.parse(request.responseText);
            } catch (e) {
            }
            if (message.ended)
                return;
            if (message.call !== undefined)
                converse('/answer', { id: message.id, value: asLineValue(runPageCall(message.call)) });
            else if (performance.now() - asked < 1000)
                return void setTimeout(pollLine, 1000);
            pollLine();
        };
        request.onerror = function () { setTimeout(pollLine, 1000); };
        request.send();
    }
    // The callbacks the movie has offered go with each of its calls, so that they are the element's
    // methods before the call runs in the page, as under Flash Player, whichever way their offer went.
    var offeredCallbacks = [];
    function answerOfThePage(call) {
        if (!scriptAccess)
            return undefined;
        call.offered = offeredCallbacks;
        return converse('/call', { call: asLineValue(call) });
    }

    // A script address ("javascript:" as the engine reads it, whatever the letter case of its scheme
    // and the spaces around it) that a movie opens runs in the page, as Flash Player ran it there.
    // Says whether the address was one; one whose script does not decode runs nowhere.
    function ranAsScriptAddress(url) {
        var address;
        try {
            address = new URL(String(url), location.href);
        } catch (e) {
            return false;
        }
        if (address.protocol !== 'javascript:')
            return false;
        var source;
        try {
            source = decodeURIComponent(address.href.slice('javascript:'.length));
        } catch (e) {
            return true;
        }
        answerOfThePage({ script: source });
        return true;
    }

    // Flash's targets are the page's, whose frame holds this one. Flash Player asked for a click only
    // before it opened a window: a movie sends its own page elsewhere ("_self", "_parent", "_top" or no
    // target, for the embedding document, its parent and the top) whenever it likes, as the page's own
    // scripts can, and the embedding document makes that navigation as its own. A new window ("_blank",
    // or a name of its own) opens only on a click on this movie.
    var ownPageTarget = /^(_self|_parent|_top|)$/i;
    function sendOwnPage(url, target) {
        if (page)
            page.postMessage({ navigate: { url: String(url), target: String(target).toLowerCase(), clicked: clickedRecently() } });
    }
    var nativeOpen = window.open;
    window.open = function (url, target) {
        if (ranAsScriptAddress(url))
            return null;
        var name = String(target || '');
        if (ownPageTarget.test(name)) {
            sendOwnPage(url, name);
            return null;
        }
        if (!clickedRecently())
            return null;
        return nativeOpen.call(window, url, name);
    };
    // For a movie that gives no target the emulator assigns its own frame's location, through this
    // (the build points the emulator's binding here): a script address runs in the page as above, any
    // other address is the embedding document's to go to.
    Object.defineProperty(window, 'xyscAssignLocation', {
        value: function (location, url) {
            if (!ranAsScriptAddress(url))
                sendOwnPage(url, '_self');
        }
    });
    if (window.navigation) {
        window.navigation.addEventListener('navigate', function (event) {
            if (!event.cancelable)
                return;
            event.preventDefault();
            var url = new URL(event.destination.url);
            if (!ranAsScriptAddress(url))
                sendOwnPage(url.href, '_self');
        });
    }

    // The emulator runs a movie's ExternalInterface.call with new Function("return (name)(...arguments);"),
    // which this page's Content-Security-Policy refuses; that one form becomes a call in the page.
    var NativeFunction = window.Function;
    var externalCall = /^return \(([\s\S]*)\)\(\.\.\.arguments\);$/;
    window.Function = function Function() {
        var call = arguments.length === 1 ? externalCall.exec(String(arguments[0])) : null;
        if (!call)
            return NativeFunction.apply(this, arguments);
        var expression = call[1];
        return function () {
            var passed;
            try {
                passed = JSON.stringify(Array.prototype.slice.call(arguments));
            } catch (e) {
                return undefined;
            }
            return answerOfThePage({ expression: expression, args: JSON.parse(passed) });
        };
    };
    window.Function.prototype = NativeFunction.prototype;

    // The emulator makes a callback the movie offers a method of its element; the page hears of it.
    var player = null;
    var nativeDefineProperty = Object.defineProperty;
    Object.defineProperty = function (target, name, descriptor) {
        var result = nativeDefineProperty.apply(Object, arguments);
        if (player && target === player && page && scriptAccess && typeof name === 'string' && descriptor
            && typeof descriptor.value === 'function') {
            if (offeredCallbacks.indexOf(name) < 0)
                offeredCallbacks.push(name);
            page.postMessage({ callbackOffered: name });
        }
        return result;
    };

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
    // WebAssembly module with it. This page's own files are read with XMLHttpRequest.
    function readOwnFile(href) {
        return new Promise(function (resolve, reject) {
            var request = new XMLHttpRequest();
            request.open('GET', href);
            request.responseType = 'arraybuffer';
            request.onload = function () { resolve(request); };
            request.onerror = function () { reject(new TypeError('Failed to fetch ' + href)); };
            request.send();
        });
    }

    // The players of one page share its renderer, where a module compiled by one can be handed to
    // another of the same origin. The page gives a new player a port to one that has played, which
    // sends its module there: taken if it comes before this player's own is read and compiled. A player
    // the page made ready in advance with such a port (#module-from-page) reads and compiles nothing
    // unless the module fails to come within ModuleHandOverMs.
    var ModuleHandOverMs = 1000;
    function readAndCompile(href, waitForModule) {
        var read = null;
        var startRead = null;
        var taken = null;
        var compiled = new Promise(function (resolve, reject) {
            taken = function (module) {
                if (read)
                    read.abort();
                resolve(module);
            };
            startRead = function () {
                if (read)
                    return;
                read = new XMLHttpRequest();
                read.open('GET', href);
                read.responseType = 'arraybuffer';
                read.onload = function () {
                    if (read.status !== 200) {
                        reject(new TypeError('Failed to fetch ' + href));
                        return;
                    }
                    WebAssembly.compile(read.response).then(resolve, reject);
                };
                read.onerror = function () { reject(new TypeError('Failed to fetch ' + href)); };
                read.send();
            };
            if (!waitForModule)
                startRead();
        });
        var settled = false;
        compiled.then(function () { settled = true; }, function () { settled = true; });
        var handingOver = false;
        return {
            compiled: compiled,
            // The movie came with no port: the module comes from the one given before, or from here.
            noneGiven: function () {
                if (!handingOver)
                    startRead();
            },
            takeFrom: function (port) {
                handingOver = true;
                port.onmessage = function (event) {
                    port.close();
                    if (event.data && event.data.module instanceof WebAssembly.Module) {
                        taken(event.data.module);
                    } else
                        startRead();
                };
                port.postMessage({ wanted: true });
                setTimeout(function () {
                    if (!settled)
                        startRead();
                }, ModuleHandOverMs);
            },
            // A module is sent only once the other end asks from its own page: one sent while the
            // port is still on its way there would arrive empty.
            giveTo: function (port) {
                port.onmessage = function (event) {
                    if (!event.data || event.data.wanted !== true)
                        return;
                    compiled.then(function (module) {
                        port.postMessage({ module: module });
                        port.close();
                    }, function () {
                        port.postMessage({ failed: true });
                        port.close();
                    });
                };
            }
        };
    }

    // The emulator's module is read and compiled from the start of this page, while the emulator
    // itself and the movie still load (the build names the module the emulator takes in this engine);
    // the emulator's own request for it is then answered with a stand-in body, and its instantiation
    // takes the compiled module.
    var CompiledModuleHeader = 'X-Xysc-Compiled-Module';
    var emulatorModule = null;
    if (typeof window.xyscEmulatorModule === 'string') {
        emulatorModule = { href: new URL(window.xyscEmulatorModule, location.href).href, requested: false };
        emulatorModule.compilation = readAndCompile(emulatorModule.href, location.hash === '#module-from-page');
        emulatorModule.compiled = emulatorModule.compilation.compiled;
        emulatorModule.compiled.catch(function () {});
    }
    // The memory of the emulator's instance: one for the page, whatever plays in it.
    var emulatorMemory = null;
    function noteEmulatorMemory(made) {
        var exports = made.instance.exports;
        for (var name in exports) {
            if (!emulatorMemory && exports[name] instanceof WebAssembly.Memory)
                emulatorMemory = exports[name];
        }
        return made;
    }
    var nativeInstantiateStreaming = WebAssembly.instantiateStreaming;
    WebAssembly.instantiateStreaming = function (source, imports) {
        return Promise.resolve(source).then(function (response) {
            if (!emulatorModule || !(response instanceof Response) || response.headers.get(CompiledModuleHeader) !== 'yes')
                return nativeInstantiateStreaming.call(WebAssembly, response, imports).then(noteEmulatorMemory);
            return emulatorModule.compiled.then(function (module) {
                return WebAssembly.instantiate(module, imports).then(function (instance) {
                    return noteEmulatorMemory({ module: module, instance: instance });
                });
            });
        });
    };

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

    window.RufflePlayer = {
        config: {
            polyfills: false,
            autoplay: 'on',
            unmuteOverlay: 'hidden',
            splashScreen: false,
            contextMenu: 'off',
            showSwfDownload: false,
            warnOnUnsupportedContent: false,
            letterbox: 'on',
            logLevel: 'error'
        }
    };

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

    // What became of the movie, in plain text on the console, each word once: "played" when the
    // emulator has the movie's size, "refused" when the movie is not shown at all. Nothing in the
    // program trusts it or acts on it; it is for the tests and for whoever reads the log.
    var reported = {};
    function report(verdict) {
        if (reported[verdict])
            return;
        reported[verdict] = true;
        console.log('xysc-flash-player: ' + verdict);
    }

    function giveUp() {
        if (player) {
            player.remove();
            player = null;
        }
        report('refused');
    }

    // The emulator reports a movie it cannot play, or its own failure, with a screen in its shadow root.
    // Its notice about a renderer without hardware acceleration, whose link leads to its web site, is
    // never shown either.
    function watchForFailure(element) {
        var root = element.shadowRoot;
        if (!root)
            return;
        var hidden = document.createElement('style');
        hidden.textContent = '#hardware-acceleration-modal{display:none!important}';
        root.appendChild(hidden);
        new MutationObserver(function () {
            if (root.querySelector('#panic, #message-overlay'))
                giveUp();
        }).observe(root, { childList: true, subtree: true });
    }

    function play(movie) {
        try {
            player = window.RufflePlayer.newest().createPlayer();
        } catch (e) {
            report('refused'); // the emulator itself did not load
            return;
        }
        player.style.cssText = 'display:block;width:100%;height:100%;visibility:hidden';
        // The movie's ExternalInterface.objectID: the emulator gives its element's name.
        if (movie.objectId)
            player.setAttribute('name', movie.objectId);
        player.addEventListener('loadedmetadata', function () {
            if (!player)
                return;
            player.style.visibility = 'visible';
            // A player that is to take another's place plays silent until it does.
            if (movie.renewal === true)
                player.volume = 0;
            page.postMessage({ playing: true });
            report('played');
            watchGrowth();
        });
        document.body.appendChild(player);
        watchForFailure(player);
        Promise.resolve().then(function () {
            return player.ruffle().load(configOf(movie));
        }).catch(giveUp);
    }

    // The emulator keeps the whole of a stream it has read in its WebAssembly memory, which never
    // shrinks and cannot pass 4 GB, for as long as the movie plays. Once that memory has grown by the
    // renewal size since the movie started, the page that embeds this one is asked to renew the
    // player: a page of its own, with an instance of its own, takes this one's place.
    // A renewal that is given up (its player did not play in time) is asked for again a while later;
    // a player renewed goes, and asks no more.
    var RenewalCheckMs = 2000;
    var RenewalRetryMs = 60000;
    var renewalBytes = (Number(window.xyscPlayerRenewalMegabytes) || 0) * 1024 * 1024;

    function watchGrowth() {
        if (renewalBytes <= 0 || !emulatorMemory)
            return;
        var atStart = emulatorMemory.buffer.byteLength;
        var askedAt = -Infinity;
        setInterval(function () {
            var now = performance.now();
            if (emulatorMemory.buffer.byteLength - atStart >= renewalBytes && now - askedAt >= RenewalRetryMs) {
                askedAt = now;
                page.postMessage({ renew: true });
            }
        }, RenewalCheckMs);
    }

    // One movie per page, from the page that embeds this one, of this player origin's own site.
    var started = false;
    window.addEventListener('message', function (event) {
        var movie = event.data;
        if (started || event.source !== window.parent || event.origin !== embeddingOrigin || !movie)
            return;
        // A player made ready before its movie is first given its module, or the way to it.
        if (movie.modulePort instanceof MessagePort && movie.bytes === undefined) {
            if (emulatorModule)
                emulatorModule.compilation.takeFrom(movie.modulePort);
            return;
        }
        if (!(movie.bytes instanceof ArrayBuffer) || typeof movie.url !== 'string' || !event.ports[0])
            return;
        started = true;
        if (emulatorModule) {
            if (movie.modulePort instanceof MessagePort)
                emulatorModule.compilation.takeFrom(movie.modulePort);
            else
                emulatorModule.compilation.noneGiven();
        }
        page = event.ports[0];
        page.onmessage = onPageMessage;
        token = typeof movie.token === 'string' ? movie.token : '';
        if (/^[0-9a-f]{16,64}$/.test(String(movie.frameName)))
            window.name = movie.frameName;
        scriptAccess = movie.scriptAccess === true && token !== '';
        if (/^[a-z][a-z0-9+.-]*$/.test(String(movie.callsScheme)))
            callsAddress = movie.callsScheme + '://' + location.host;
        if (token)
            pollLine();
        readableMovie(movie.bytes).then(function (readable) {
            if (!readable) {
                report('refused');
                return;
            }
            movie.bytes = readable;
            if (document.body)
                play(movie);
            else
                document.addEventListener('DOMContentLoaded', function () { play(movie); });
        });
    });
})();
