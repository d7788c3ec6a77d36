// The page that plays one Flash movie in the bundled emulator (Ruffle), filling its frame. The page
// that embeds the movie sends it here as bytes, with the markup's parameters. A broken movie, or one the
// emulator cannot play, leaves the frame black: the emulator's own error screens are never shown.
(function () {
    'use strict';

    // This engine's Fetch API refuses schemes of the program's own, and the emulator fetches its
    // WebAssembly module with it. Requests for this page's own files go through XMLHttpRequest.
    var nativeFetch = window.fetch;
    window.fetch = function (input, init) {
        var url = new URL(input instanceof Request ? input.url : String(input), document.baseURI);
        if (url.protocol !== location.protocol)
            return nativeFetch.call(window, input, init);
        return new Promise(function (resolve, reject) {
            var request = new XMLHttpRequest();
            request.open('GET', url.href);
            request.responseType = 'arraybuffer';
            request.onload = function () {
                resolve(new Response(request.response, {
                    status: request.status >= 200 && request.status < 600 ? request.status : 200,
                    headers: { 'Content-Type': request.getResponseHeader('Content-Type') || '' }
                }));
            };
            request.onerror = function () { reject(new TypeError('Failed to fetch ' + url.href)); };
            request.send();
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
            allowScriptAccess: /^(always|samedomain)$/i.test(p.allowscriptaccess || ''),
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

    // Whether the bytes hold a whole, well-formed movie: a known signature, the length its header
    // gives, a stage of some size and tags that run to the End tag. The emulator would play a broken
    // movie as far as it can (an empty white stage, at worst); a broken movie is not shown at all.
    // A movie compressed with LZMA is left to the emulator to check.
    function readableMovie(bytes) {
        var data = new Uint8Array(bytes);
        if (data.length < 8)
            return Promise.resolve(false);
        var signature = String.fromCharCode(data[0], data[1], data[2]);
        var declared = new DataView(bytes).getUint32(4, true);
        if (data[3] === 0 || declared < 21)
            return Promise.resolve(false);
        if (signature === 'ZWS')
            return Promise.resolve(true);
        if (signature === 'FWS')
            return Promise.resolve(data.length === declared && tagsRunToTheEnd(data));
        if (signature !== 'CWS')
            return Promise.resolve(false);
        var inflated = new Blob([data.subarray(8)]).stream().pipeThrough(new DecompressionStream('deflate'));
        return new Response(inflated).arrayBuffer().then(function (body) {
            if (body.byteLength + 8 !== declared)
                return false;
            var whole = new Uint8Array(declared);
            whole.set(data.subarray(0, 8));
            whole.set(new Uint8Array(body), 8);
            return tagsRunToTheEnd(whole);
        }, function () {
            return false;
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

    var player = null;

    function giveUp() {
        if (player) {
            player.remove();
            player = null;
        }
    }

    // The emulator reports a movie it cannot play, or its own failure, with a screen in its shadow root.
    function watchForFailure(element) {
        var root = element.shadowRoot;
        if (!root)
            return;
        new MutationObserver(function () {
            if (root.querySelector('#panic, #message-overlay'))
                giveUp();
        }).observe(root, { childList: true, subtree: true });
    }

    function play(movie) {
        try {
            player = window.RufflePlayer.newest().createPlayer();
        } catch (e) {
            return; // the emulator itself did not load
        }
        player.style.cssText = 'display:block;width:100%;height:100%;visibility:hidden';
        player.addEventListener('loadedmetadata', function () {
            if (player)
                player.style.visibility = 'visible';
        });
        document.body.appendChild(player);
        watchForFailure(player);
        Promise.resolve().then(function () {
            return player.ruffle().load(configOf(movie));
        }).catch(giveUp);
    }

    // One movie per page, from the page that embeds this one.
    var started = false;
    window.addEventListener('message', function (event) {
        var movie = event.data;
        if (started || event.source !== window.parent || !movie || !(movie.bytes instanceof ArrayBuffer)
            || typeof movie.url !== 'string')
            return;
        started = true;
        readableMovie(movie.bytes).then(function (readable) {
            if (!readable)
                return;
            if (document.body)
                play(movie);
            else
                document.addEventListener('DOMContentLoaded', function () { play(movie); });
        });
    });
})();
