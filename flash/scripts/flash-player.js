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

    // The emulator's element that plays the movie, once there is one.
    var player = null;

    // The parts of the player, each a concern of its own (flash/scripts/player-*.js), are put here when
    // the page is served: where the movie may go; its calls with the page's scripts; its requests; the
    // emulator's module; and what the movie is.
    /* xysc-player-parts */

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
    var RenewalRetryMs = (Number(window.xyscPlayerRenewalRetrySeconds) || 60) * 1000;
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
