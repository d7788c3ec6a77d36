// Stands in for the Flash player over each Flash element of a frame (every frame, at any depth): looks
// at what the movie's address serves, and plays a Flash movie in the bundled emulator's page; anything
// else is shown as a nested page. Until the document holds an <embed> or <object>, it only watches for
// one.
// %1: the name of the stand-in frames; %2: the emulator's scheme; %3: the length of a label of a
// player origin's host; %4: the most of a movie's answer that is read; %5: what starts a report to
// the viewer of a movie's line to this page, with the run's secret; %6: the scheme of the movies' lines;
// %7: how long a renewing player may take to play, in seconds.
//
// The movie's own requests (other movies, streams, data) come back here from its player over a
// message channel, and are made as Flash Player made them: to the movie's own host freely; to another
// host read only when it is a movie, an image, a sound or a video to show, when the host's CORS headers
// allow the movie's origin, or when its /crossdomain.xml grants the movie's host. Only this page's own
// origin is reached with cookies, by a movie of that origin, made by this page (withCookies); any other
// request by the viewer (MovieHostGate), without the user's cookies; and what a movie may reach at all
// is the viewer's to say.
// Bodies are handed on a chunk at a time, as the player asks for them.
(function () {
    function standIn() {
        var marker = '%1';
        var sizeCap = Number('%4');
        var lineReport = '%5';
        // This page's own player origin: its origin in hexadecimal, in labels.
        var playerOrigin = (function () {
            var digits = Array.from(new TextEncoder().encode(location.origin), function (byte) {
                return (byte < 16 ? '0' : '') + byte.toString(16);
            }).join('');
            return '%2://' + digits.match(new RegExp('.{1,%3}', 'g')).join('.');
        })();
        var playerPage = playerOrigin + '/player.html';
        var standins = new Map();
        // The most movies a document plays at once: each is a player page and a request of its own.
        var MostMovies = 32;

        // The parts of the stand-in, each a concern of its own (flash/scripts/standin-*.js), are put here
        // by the program: which elements are Flash and what they ask for; where their players lie; the
        // element's methods and the movie's line; how a movie's requests are made; and what a player asks
        // of this page.
        /* xysc-standin-parts */

        // The player's page in the frame, once: loaded as soon as the answer is known to be a movie.
        function loadPlayerPage(frame, embed, fragment) {
            if (!frame.xyscPlayerLoaded) {
                // The frame lets the movie fill the screen only when its element grants it, as Flash Player did.
                if (embed && /^true$/i.test(parametersOf(embed).allowfullscreen || ''))
                    frame.setAttribute('allowfullscreen', '');
                frame.xyscPlayerLoaded = new Promise(function (loaded) {
                    frame.addEventListener('load', loaded, { once: true });
                });
                frame.src = playerPage + (fragment || '');
            }
            return frame.xyscPlayerLoaded;
        }

        // A port on which another player of the page sends the player in the frame its compiled
        // emulator, once it has one (one that has played first); null while the page has no other.
        function moduleChannel(frame) {
            var donor = null;
            connections.forEach(function (other, otherFrame) {
                if (otherFrame !== frame && (!donor || (other.hasPlayed() && !donor.hasPlayed())))
                    donor = other;
            });
            if (!donor)
                return null;
            var modules = new MessageChannel();
            donor.shareModule(modules.port1);
            return modules;
        }

        // The frame keeps the movie, for a player that renews it. A renewing player is given
        // onRenewalPlaying, called once it shows the movie; it plays silent until then.
        function playInEmulator(frame, embed, address, bytes, movieOrigin, line, onRenewalPlaying) {
            var channel = new MessageChannel();
            // "all", "internal" or "none", as the emulator reads it: anything else is "all".
            var networking = (parametersOf(embed).allownetworking || '').toLowerCase();
            networking = networking === 'internal' || networking === 'none' ? networking : 'all';
            frame.xyscMovie = { address: address, bytes: bytes, origin: movieOrigin, scriptAccess: line.scriptAccess };
            var connection = new MovieConnection(channel.port1, embed, line, movieOrigin, networking, {
                renewing: !!onRenewalPlaying,
                renew: function () { renewPlayer(frame, embed); },
                playing: onRenewalPlaying || function () {}
            });
            connections.set(frame, connection);
            if (!onRenewalPlaying) {
                connection.show();
                // The page's next movie finds its player ready, given the emulator this one compiles.
                prepareSpare();
            }
            loadPlayerPage(frame, embed).then(function () {
                if (connections.get(frame) !== connection)
                    return;
                var given = bytes.slice(0);
                var transfer = [given, channel.port2];
                // Another player of the page hands its compiled emulator to this one, unless it has been given one.
                var modules = frame.xyscModuleGiven ? null : moduleChannel(frame);
                if (modules)
                    transfer.push(modules.port2);
                frame.contentWindow.postMessage({ url: address, bytes: given, parameters: parametersOf(embed), token: line.token,
                                                  scriptAccess: line.scriptAccess, callsScheme: '%6', frameName: line.frame,
                                                  objectId: embed.id || embed.getAttribute('name') || '',
                                                  renewal: !!onRenewalPlaying, modulePort: modules ? modules.port2 : null },
                                                playerOrigin, transfer);
            });
        }

        // The emulator's memory only grows while a movie plays: its player asks to be renewed before
        // that is a danger (see the player page). A second frame plays the movie beneath the first,
        // silent, over a line and connection of its own; once it has played for RenewalOverlapMs, time
        // for a stream's first pictures, it takes the first one's place (the element's methods reach it from
        // then on), and the first frame goes with its memory. A second frame that does not play within
        // RenewalTimeoutMs is given up, and the first plays on, until its player asks again.
        var RenewalOverlapMs = 2000;
        var RenewalTimeoutMs = Number('%7') * 1000;
        function renewPlayer(frame, embed) {
            if (standins.get(embed) !== frame || frame.xyscNext)
                return;
            var movie = frame.xyscMovie;
            var next = document.createElement('iframe');
            next.name = marker;
            next.setAttribute('scrolling', 'no');
            next.style.cssText = frame.style.cssText;
            frame.parentNode.insertBefore(next, frame);
            frame.xyscNext = next;
            var givenUp = setTimeout(function () {
                closeFrame(next);
                frame.xyscNext = null;
            }, RenewalTimeoutMs);
            var shown = false;
            next.xyscLine = openLine(movie.scriptAccess);
            playInEmulator(next, embed, movie.address, movie.bytes, movie.origin, next.xyscLine, function () {
                if (shown)
                    return;
                shown = true;
                clearTimeout(givenUp);
                setTimeout(function () {
                    if (standins.get(embed) !== frame || !next.isConnected)
                        return;
                    standins.set(embed, next);
                    place(embed, next);
                    closeFrame(frame);
                    connections.get(next).show();
                    connections.get(next).unmute();
                }, RenewalOverlapMs);
            });
        }

        // The movie's address is asked once; a movie goes to the emulator, any other answer is shown from
        // the address itself.
        function show(frame, embed) {
            var address;
            var source;
            var line;
            try {
                var url = movieAddressOf(embed);
                if (!mayReach(url))
                    return;
                address = url.href;
                line = openLine(grantsScriptAccess(embed, address));
                frame.xyscLine = line;
                source = openSource(address, 'GET', [], null, withCookies(url, url.origin), line);
            } catch (e) {
                return;
            }
            announceMethods(embed, line, FlashMethods, true);
            tellProgress(embed, line);
            // What the answer is, is told from its head and first bytes; only a movie is read further.
            source.head.then(function (head) {
                return readStart(source, 8).then(function (start) {
                    var origin = new URL(head.url || address).origin;
                    var headers = new Headers(head.headers);
                    if (!(head.status >= 200 && head.status < 300 && servesFlashMovie(headers, start.bytes.buffer))) {
                        source.cancel();
                        return { page: true };
                    }
                    // The player's page starts while the rest of the movie arrives.
                    loadPlayerPage(frame, embed);
                    if (start.done)
                        return { movie: start.bytes.buffer, origin: origin };
                    // PercentLoaded, as Flash Player counted it: of the length the answer gives, if it gives one.
                    var length = Number(headers.get('Content-Length')) || 0;
                    return readCapped(source, start.bytes, function (size) {
                        var percent = length > 0 ? Math.min(99, Math.floor(size * 100 / length)) : 0;
                        if (percent !== line.percentLoaded && standins.get(embed) === frame) {
                            line.percentLoaded = percent;
                            tellProgress(embed, line);
                        }
                    }).then(function (bytes) {
                        return bytes ? { movie: bytes, origin: origin } : {};
                    });
                });
            }).catch(function () {
                return {};
            }).then(function (answer) {
                // An address that cannot be reached, or an answer past the cap, shows nothing, as a broken movie.
                if (!answer.movie)
                    endLine(line);
                if (standins.get(embed) !== frame || (!answer.movie && !answer.page))
                    return;
                if (answer.movie) {
                    line.percentLoaded = 100;
                    tellProgress(embed, line);
                    playInEmulator(frame, embed, address, answer.movie, answer.origin, line);
                } else
                    frame.src = address;
            });
        }

        function closeFrame(frame) {
            if (connections.has(frame)) {
                connections.get(frame).close();
                connections.delete(frame);
            }
            endLine(frame.xyscLine);
            frame.remove();
        }

        function removeStandin(frame, embed) {
            if (frame.xyscNext)
                closeFrame(frame.xyscNext);
            closeFrame(frame);
            sizes.unobserve(embed);
            standins.delete(embed);
        }

        function refresh() {
            keepObjectBoxes();
            standins.forEach(function (frame, embed) {
                if (!embed.isConnected || !isFlashElement(embed))
                    removeStandin(frame, embed);
                else
                    place(embed, frame);
            });
            document.querySelectorAll('embed, object').forEach(function (embed) {
                if (standins.has(embed) || standins.size >= MostMovies || !isFlashElement(embed) || !ensureLayer())
                    return;
                var frame = takeSpare(embed);
                if (!frame) {
                    frame = document.createElement('iframe');
                    frame.name = marker;
                    frame.setAttribute('scrolling', 'no');
                    layer.appendChild(frame);
                }
                // Opaque from the start: the engine draws its "plugin not supported" box for the embed
                // beneath, which would show through until the player's page has loaded.
                frame.style.cssText = 'position:absolute;border:0;margin:0;padding:0;z-index:2147483647;background:#000';
                place(embed, frame);
                standins.set(embed, frame);
                show(frame, embed);
                // The embed is laid out after it is inserted, and again whenever the page changes size.
                sizes.observe(embed);
            });
        }

        var pending = false;
        function schedule() {
            if (pending)
                return;
            pending = true;
            Promise.resolve().then(function () { pending = false; refresh(); });
        }
        var sizes = new ResizeObserver(schedule);
        new MutationObserver(schedule).observe(document, { childList: true, subtree: true, attributes: true,
                                                           attributeFilter: ['src', 'data', 'type', 'classid', 'value',
                                                                             'width', 'height', 'style'] });
        window.addEventListener('resize', schedule);
        window.addEventListener('scroll', schedule, { passive: true });
        // The viewer's call when the renderer of this page's players has died: each movie gets a new
        // player, which asks for it again.
        window.xyscPlayMoviesAgain = function () {
            dropSpare();
            standins.forEach(removeStandin);
            refresh();
        };
        refresh();
        return { prepareSpare: prepareSpare };
    }

    function addsEmbed(record) {
        return Array.prototype.some.call(record.addedNodes, function (node) {
            return node.nodeType === Node.ELEMENT_NODE
                && (node.tagName === 'EMBED' || node.tagName === 'OBJECT' || node.querySelector('embed, object') !== null);
        });
    }
    var standin = null;
    function start() {
        if (!standin) {
            watch.disconnect();
            standin = standIn();
        }
        return standin;
    }
    var watch = new MutationObserver(function (records) {
        if (records.some(addsEmbed))
            start();
    });
    // The page's own scripts have looked for Flash's plug-in entry (flash-plugin.js): a movie is
    // likely to follow, and its player is made ready.
    document.addEventListener('xysc-flash-looked-for', function () {
        start().prepareSpare();
    });
    // The engine gives a renderer it started again after a crash its scripts late, once the document
    // may already hold its elements.
    if (document.querySelector('embed, object'))
        start();
    else
        watch.observe(document, { childList: true, subtree: true });
})();
