// The page that plays one Flash movie in the bundled emulator (Ruffle), filling its frame. The page
// that embeds the movie sends it here as bytes, with the markup's parameters. A movie the emulator
// cannot play leaves the frame black: the emulator's own error screens are never shown.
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
        if (document.body)
            play(movie);
        else
            document.addEventListener('DOMContentLoaded', function () { play(movie); });
    });
})();
