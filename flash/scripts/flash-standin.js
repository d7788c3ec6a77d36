// Stands in for the Flash player over each Flash element of a frame (every frame, at any depth): looks
// at what the movie's address serves, and plays a Flash movie in the bundled emulator's page; anything
// else is shown as a nested page. Until the document holds an <embed> or <object>, it only watches for
// one.
// %1: the name of the stand-in frames; %2: the emulator's scheme; %3: the length of a label of a
// player origin's host; %4: the most of a movie's answer that is read; %5: what starts a report to
// the viewer of a movie's line to this page, with the run's secret; %6: the scheme of the movies' lines.
//
// The movie's own requests (other movies, streams, data) come back here from its player over a
// message channel, and are made as Flash Player made them: to the movie's own host freely; to another
// host read only when it is a movie, an image, a sound or a video to show, when the host's CORS headers
// allow the movie's origin, or when its /crossdomain.xml grants the movie's host. Only this page's own
// origin is reached with cookies (mayReach, withCookies), and what a movie may reach at all is the
// viewer's to say. Requests to this page's origin are made by
// this page; to any other, by the viewer (MovieHostGate), without the user's cookies.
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
        var layer = null;
        var failed = false;

        // The markups Flash Player played: an <embed> of the Flash type or of a ".swf" address; an
        // <object> of the Flash type with its data; and, as the old Windows browser had it, an <object>
        // of Flash Player's class with its movie in a <param>. Of Flash elements nested in one another
        // the outermost plays, as in a browser with the plug-in, but for an object of the class, which
        // such a browser passed over for what it holds.
        var FlashType = 'application/x-shockwave-flash';
        var FlashClass = 'clsid:d27cdb6e-ae6d-11cf-96b8-444553540000';
        function isSwfAddress(address) {
            return /\.swf([?#]|$)/i.test(address || '');
        }
        function paramOf(object, name) {
            var params = object.querySelectorAll(':scope > param');
            for (var i = 0; i < params.length; ++i) {
                if ((params[i].getAttribute('name') || '').toLowerCase() === name)
                    return params[i].getAttribute('value');
            }
            return null;
        }
        function isOfFlashClass(element) {
            return element.tagName === 'OBJECT' && (element.getAttribute('classid') || '').toLowerCase() === FlashClass;
        }
        function isFlashMarkup(element) {
            var type = (element.getAttribute('type') || '').toLowerCase();
            if (element.tagName === 'EMBED')
                return type === FlashType || (!type && isSwfAddress(element.getAttribute('src')));
            if (element.tagName !== 'OBJECT')
                return false;
            if (isOfFlashClass(element))
                return !!(paramOf(element, 'movie') || paramOf(element, 'src'));
            return !!element.getAttribute('data') && (type === FlashType || (!type && isSwfAddress(element.getAttribute('data'))));
        }
        function isFlashElement(element) {
            if (!isFlashMarkup(element))
                return false;
            if (isOfFlashClass(element) && Array.prototype.some.call(element.querySelectorAll('embed, object'), isFlashMarkup))
                return false;
            for (var outer = element.parentElement; outer; outer = outer.parentElement) {
                if ((outer.tagName === 'OBJECT' || outer.tagName === 'EMBED') && isFlashMarkup(outer) && !isOfFlashClass(outer))
                    return false;
            }
            return true;
        }
        // The movie's address as the element gives it, made whole against the document's.
        function movieAddressOf(element) {
            var given = element.tagName === 'EMBED' ? element.getAttribute('src')
                : isOfFlashClass(element) ? (paramOf(element, 'movie') || paramOf(element, 'src')) : element.getAttribute('data');
            return new URL(given || '', document.baseURI);
        }

        function ensureLayer() {
            if (layer || failed || !document.body)
                return layer;
            try {
                var root = document.body.attachShadow({ mode: 'closed' });
                root.appendChild(document.createElement('slot'));
                layer = document.createElement('div');
                root.appendChild(layer);
            } catch (e) {
                failed = true;
            }
            return layer;
        }

        // A movie comes only from a web address, and reaches only the web; only this page's own origin is
        // reached with its cookies, every other host (the movie's own included) without them, by the
        // viewer, which decides which hosts may be reached at all (MovieHostGate); with "none" for
        // allownetworking, nothing is.
        function mayReach(url) {
            return /^https?:$/.test(url.protocol);
        }
        function withCookies(url) {
            return url.origin === location.origin;
        }

        // An answer is taken for a movie as Flash Player took one: by its type, or by its first bytes when
        // its type says nothing. One that says it is text or a picture, forbids reading it as anything
        // else, or is a file to save, is no movie.
        function servesFlashMovie(headers, bytes) {
            var type = (headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
            if (/^\s*attachment/i.test(headers.get('Content-Disposition') || ''))
                return false;
            if (type === 'application/x-shockwave-flash' || type === 'application/vnd.adobe.flash.movie')
                return true;
            if (/^(text|image|audio|video)\//.test(type) || /nosniff/i.test(headers.get('X-Content-Type-Options') || ''))
                return false;
            // Compressed with zlib or LZMA, or not at all.
            var signature = String.fromCharCode.apply(null, new Uint8Array(bytes, 0, Math.min(3, bytes.byteLength)));
            return signature === 'FWS' || signature === 'CWS' || signature === 'ZWS';
        }

        // The markup's parameters, as Flash Player read them: an embed's attributes, an object's own
        // attributes and its <param> elements.
        function parametersOf(element) {
            var parameters = {};
            for (var i = 0; i < element.attributes.length; ++i)
                parameters[element.attributes[i].name.toLowerCase()] = element.attributes[i].value;
            if (element.tagName === 'OBJECT') {
                element.querySelectorAll(':scope > param').forEach(function (param) {
                    var name = (param.getAttribute('name') || '').toLowerCase();
                    if (name)
                        parameters[name] = param.getAttribute('value') || '';
                });
            }
            return parameters;
        }

        // Flash Player's grant: "always", or "samedomain" for a movie from this page's own origin.
        function grantsScriptAccess(embed, address) {
            var grant = parametersOf(embed).allowscriptaccess || '';
            return /^always$/i.test(grant) || (/^samedomain$/i.test(grant) && new URL(address).origin === location.origin);
        }

        function randomHex(length) {
            return Array.from(crypto.getRandomValues(new Uint8Array(length)), function (byte) {
                return (byte < 16 ? '0' : '') + byte.toString(16);
            }).join('');
        }
        // The calls between a movie and this page's scripts travel over a line of the viewer's, known to
        // the movie's player by a token that only it is given, and to this page's scripts by a name.
        var callsAddress = '%6://' + playerOrigin.slice('%2://'.length);
        function openLine(scriptAccess) {
            var line = { token: randomHex(16), name: randomHex(16), frame: randomHex(16), scriptAccess: scriptAccess,
                         percentLoaded: 0, playing: false };
            console.log(lineReport + JSON.stringify({ token: line.token, line: line.name, origin: location.origin,
                                                     access: scriptAccess, frame: line.frame }));
            return line;
        }

        // The page's scripts reach a movie through its element: the embed, and the object that holds it.
        // The page's world makes them methods of those elements (flash-callbacks.js), told here with events.
        function holdersOf(embed) {
            return embed.parentElement && embed.parentElement.tagName === 'OBJECT' ? [embed, embed.parentElement] : [embed];
        }
        function tellElement(embed, type, detail) {
            var text = JSON.stringify(Object.assign({ address: callsAddress }, detail));
            holdersOf(embed).forEach(function (holder) {
                holder.dispatchEvent(new CustomEvent(type, { detail: text }));
            });
        }
        var FlashMethods = ['PercentLoaded', 'IsPlaying', 'Play', 'StopPlay'];
        // Flash's own methods from the start, answered from what is known here until the movie plays; and
        // each callback the movie offers.
        function announceMethods(embed, line, names, flash) {
            tellElement(embed, 'xysc-flash-methods', { line: line.name, names: names, flash: flash });
        }
        function tellProgress(embed, line) {
            tellElement(embed, 'xysc-flash-state', { line: line.name, percentLoaded: line.percentLoaded, playing: line.playing });
        }

        // The player's page in the frame, once: loaded as soon as the answer is known to be a movie.
        function loadPlayerPage(frame, embed) {
            if (!frame.xyscPlayerLoaded) {
                // The frame lets the movie fill the screen only when its element grants it, as Flash Player did.
                if (/^true$/i.test(parametersOf(embed).allowfullscreen || ''))
                    frame.setAttribute('allowfullscreen', '');
                frame.xyscPlayerLoaded = new Promise(function (loaded) {
                    frame.addEventListener('load', loaded, { once: true });
                });
                frame.src = playerPage;
            }
            return frame.xyscPlayerLoaded;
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
            if (!onRenewalPlaying)
                connection.show();
            loadPlayerPage(frame, embed).then(function () {
                if (connections.get(frame) !== connection)
                    return;
                var given = bytes.slice(0);
                frame.contentWindow.postMessage({ url: address, bytes: given, parameters: parametersOf(embed), token: line.token,
                                                  scriptAccess: line.scriptAccess, callsScheme: '%6', frameName: line.frame,
                                                  objectId: embed.id || embed.getAttribute('name') || '',
                                                  renewal: !!onRenewalPlaying },
                                                playerOrigin, [given, channel.port2]);
            });
        }

        // The emulator's memory only grows while a movie plays: its player asks to be renewed before
        // that is a danger (see the player page). A second frame plays the movie beneath the first,
        // silent, over a line and connection of its own; once it has played for RenewalOverlapMs, time
        // for a stream's first pictures, it takes the first one's place (the element's methods reach it from
        // then on), and the first frame goes with its memory. A second frame that does not play within
        // RenewalTimeoutMs is given up, and the first plays on, until its player asks again.
        var RenewalOverlapMs = 2000;
        var RenewalTimeoutMs = 30000;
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
            playInEmulator(next, embed, movie.address, movie.bytes, movie.origin, openLine(movie.scriptAccess), function () {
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

        // What one movie's player asks of this page: its requests, and, with script access, the callbacks
        // it offers the page's scripts.
        var connections = new Map();
        function MovieConnection(port, embed, line, movieOrigin, networkingMode, playerEvents) {
            var networking = networkingMode !== 'none';
            var requests = new Map();
            var callbackNames = new Set();
            // A renewing player is not shown: the element's methods go to it once it takes the first one's place.
            var shown = !playerEvents.renewing;
            var policies = new Map();
            var movieHost = new URL(movieOrigin).hostname;
            function send(message, transfer) {
                port.postMessage(message, transfer || []);
            }
            function fail(id) {
                requests.delete(id);
                send({ id: id, failed: true });
            }
            // Whether the origin's /crossdomain.xml grants the movie's host; asked once.
            function policyOf(origin) {
                if (!policies.has(origin)) {
                    var source = openSource(origin + '/crossdomain.xml', 'GET', [], null, false, line);
                    policies.set(origin, source.head.then(function (head) {
                        if (head.status !== 200) {
                            source.cancel();
                            return false;
                        }
                        return readStart(source, 65536).then(function (start) {
                            source.cancel();
                            return policyGrants(new TextDecoder().decode(start.bytes), movieHost);
                        });
                    }).catch(function () {
                        return false;
                    }));
                }
                return policies.get(origin);
            }
            function corsAllows(head) {
                var allowed = '';
                head.headers.forEach(function (header) {
                    if (String(header[0]).toLowerCase() === 'access-control-allow-origin')
                        allowed = String(header[1]).trim();
                });
                return allowed === '*' || allowed === movieOrigin;
            }
            // Another host's answer, read as far as Flash Player read it: its start tells a movie, an image,
            // a sound or a video; anything else needs the host's leave.
            function guarded(source, origin) {
                return source.head.then(function (head) {
                    return readStart(source, 4).then(function (start) {
                        if (isShownContent(start.bytes) || corsAllows(head))
                            return { head: head, start: start };
                        return policyOf(origin).then(function (granted) {
                            if (!granted)
                                throw new TypeError('Refused by ' + origin);
                            return { head: head, start: start };
                        });
                    });
                });
            }
            function start(request) {
                var id = request.id;
                var url;
                try {
                    url = new URL(String(request.url));
                } catch (e) {
                    fail(id);
                    return;
                }
                var method = String(request.method || 'GET').toUpperCase();
                if (!networking || !mayReach(url) || (method !== 'GET' && method !== 'POST') || requests.has(id)) {
                    fail(id);
                    return;
                }
                var ownHost = url.origin === movieOrigin;
                var headers = Array.isArray(request.headers) ? request.headers : [];
                var body = method === 'POST' && request.body instanceof ArrayBuffer ? request.body : null;
                var entry = { source: null, start: null };
                requests.set(id, entry);
                // Data sent to another host needs its leave first, as Flash Player asked for it.
                var leave = ownHost || method !== 'POST' ? Promise.resolve(true) : policyOf(url.origin);
                leave.then(function (granted) {
                    if (!granted)
                        throw new TypeError('Refused by ' + url.origin);
                    if (!requests.has(id))
                        return null;
                    entry.source = openSource(url.href, method, headers, body, withCookies(url), line);
                    if (ownHost)
                        return entry.source.head.then(function (head) { return { head: head, start: null }; });
                    return guarded(entry.source, url.origin);
                }).then(function (answer) {
                    if (!answer)
                        return;
                    if (!requests.has(id)) {
                        entry.source.cancel();
                        return;
                    }
                    entry.start = answer.start;
                    send({ id: id, head: answer.head });
                }).catch(function () {
                    if (entry.source)
                        entry.source.cancel();
                    if (requests.has(id))
                        fail(id);
                });
            }
            function pull(id) {
                var entry = requests.get(id);
                if (!entry || !entry.source) {
                    fail(id);
                    return;
                }
                if (entry.start) {
                    var start = entry.start;
                    entry.start = start.done ? { bytes: new Uint8Array(0), done: true } : null;
                    if (start.bytes.byteLength > 0 || !start.done) {
                        var first = start.bytes.buffer.slice(start.bytes.byteOffset, start.bytes.byteOffset + start.bytes.byteLength);
                        send({ id: id, chunk: first }, [first]);
                        return;
                    }
                    requests.delete(id);
                    send({ id: id, done: true });
                    return;
                }
                entry.source.read().then(function (part) {
                    if (!requests.has(id))
                        return;
                    if (part.done) {
                        requests.delete(id);
                        send({ id: id, done: true });
                        return;
                    }
                    var chunk = part.value.buffer.slice(part.value.byteOffset, part.value.byteOffset + part.value.byteLength);
                    send({ id: id, chunk: chunk }, [chunk]);
                }, function () {
                    if (requests.has(id))
                        fail(id);
                });
            }
            function cancel(id) {
                var entry = requests.get(id);
                requests.delete(id);
                if (entry && entry.source)
                    entry.source.cancel();
            }
            // The page's scripts call the movie on its element, as they did under Flash Player: each callback
            // the movie offers, once it does (and, with its next call to the page, before that runs).
            function offerCallback(name) {
                if (!line.scriptAccess || typeof name !== 'string' || callbackNames.has(name))
                    return;
                callbackNames.add(name);
                if (shown)
                    announceMethods(embed, line, [name], false);
            }
            this.show = function () {
                shown = true;
                announceMethods(embed, line, FlashMethods, true);
                tellProgress(embed, line);
                if (callbackNames.size)
                    announceMethods(embed, line, Array.from(callbackNames), false);
            };
            // The movie's calls reach this page through a request held open for them, and are made in the
            // page's world.
            var polling = null;
            function pollLine() {
                var request = new XMLHttpRequest();
                polling = request;
                var asked = performance.now();
                request.open('GET', callsAddress + '/poll?' + new URLSearchParams({ line: line.name }).toString());
                request.onload = function () {
                    if (polling !== request)
                        return;
                    var message = {};
                    try {
                        message = JSON.parse(request.responseText);
                    } catch (e) {
                    }
                    if (message.ended)
                        return;
                    if (message.call === undefined && performance.now() - asked < 1000) {
                        setTimeout(function () { if (polling === request) pollLine(); }, 1000);
                        return;
                    }
                    if (message.call !== undefined) {
                        document.dispatchEvent(new CustomEvent('xysc-flash-page-call', {
                            detail: JSON.stringify({ line: line.name, address: callsAddress, call: message.call, id: message.id })
                        }));
                    }
                    pollLine();
                };
                request.onerror = function () {
                    if (polling === request)
                        setTimeout(function () { if (polling === request) pollLine(); }, 1000);
                };
                request.send();
            }
            pollLine();
            // The movie sends its page elsewhere, as the page's own script would, to a web address and only
            // with all its networking allowed ("internal" and "none" refuse every navigation), and without
            // script access, not at all: the document, its parent or the top goes there as if it had
            // gone itself, through every check of the viewer's for a page's navigation.
            function navigate(request) {
                if (!request || networkingMode !== 'all' || !line.scriptAccess)
                    return;
                var url;
                try {
                    url = new URL(String(request.url));
                } catch (e) {
                    return;
                }
                if (!mayReach(url))
                    return;
                var target = request.target === '_top' ? window.top : request.target === '_parent' ? window.parent : window;
                try {
                    target.location.href = url.href;
                } catch (e) {
                }
            }
            port.onmessage = function (event) {
                var message = event.data || {};
                if (message.renew === true) {
                    playerEvents.renew();
                    return;
                }
                if (message.playing === true) {
                    line.playing = true;
                    line.percentLoaded = 100;
                    if (shown)
                        tellProgress(embed, line);
                    playerEvents.playing();
                    return;
                }
                if (message.navigate !== undefined) {
                    navigate(message.navigate);
                    return;
                }
                if (message.fetch !== undefined)
                    start(message.fetch);
                else if (message.pull !== undefined)
                    pull(message.pull);
                else if (message.cancel !== undefined)
                    cancel(message.cancel);
                else if (message.callbackOffered !== undefined)
                    offerCallback(message.callbackOffered);
            };
            this.unmute = function () {
                send({ unmute: true });
            };
            this.close = function () {
                if (polling)
                    polling.abort();
                polling = null;
                Array.from(requests.keys()).forEach(cancel);
                port.close();
            };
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

        // A request made by this page for its own origin, by the viewer for any other.
        function openSource(url, method, headers, body, withCookies, line) {
            var init = { method: method, headers: headers, credentials: withCookies ? 'include' : 'omit', redirect: 'follow' };
            if (body)
                init.body = body;
            if (new URL(url).origin !== location.origin)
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
                source = openSource(address, 'GET', [], null, withCookies(url), line);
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

        // A plug-in's element was a box of its own, sized by its attributes (percentages of its container
        // too) and its style, whatever it held. The engine has no plug-in for a Flash object and would lay
        // it out as a line of what it holds: a style sheet of the lowest weight, which any rule of the
        // page's own outweighs, lays it out as a box again. The document's markup is left as it is.
        var objectBoxes = null;
        try {
            objectBoxes = new CSSStyleSheet();
            objectBoxes.replaceSync(':where(object[classid="' + FlashClass + '" i], object[type="' + FlashType + '" i][data],'
                                    + ' object:not([type])[data$=".swf" i], object:not([type])[data*=".swf?" i],'
                                    + ' object[type=""][data$=".swf" i]) { display: inline-block; overflow: hidden; }');
        } catch (e) {
            objectBoxes = null;
        }
        function keepObjectBoxes() {
            if (objectBoxes && document.adoptedStyleSheets.indexOf(objectBoxes) < 0)
                document.adoptedStyleSheets = document.adoptedStyleSheets.concat([objectBoxes]);
        }

        // An object the page keeps inline is laid out as what it holds, which may be nothing or another
        // object: the movie then takes the size its attributes give, in pixels, as Flash Player did.
        function pixelsOf(element, name) {
            var given = element.getAttribute(name) || '';
            return /^\s*\d+(\.\d+)?(px)?\s*$/i.test(given) ? parseFloat(given) : null;
        }
        function place(embed, frame) {
            var box = embed.getBoundingClientRect();
            var left = box.left, top = box.top, width = box.width, height = box.height;
            if (embed.tagName === 'OBJECT' && getComputedStyle(embed).display === 'inline') {
                width = pixelsOf(embed, 'width') !== null ? pixelsOf(embed, 'width') : width;
                height = pixelsOf(embed, 'height') !== null ? pixelsOf(embed, 'height') : height;
                // Laid out as a line of what it holds, the object starts where the first of that does.
                embed.querySelectorAll('*').forEach(function (inner) {
                    var innerBox = inner.getBoundingClientRect();
                    if (innerBox.width > 0 && innerBox.height > 0) {
                        left = Math.min(left, innerBox.left);
                        top = Math.min(top, innerBox.top);
                    }
                });
            }
            // The engine all but stops a frame of another origin that is out of sight, where Flash Player
            // played on: a movie off the screen (as sound players were put), or hidden, keeps a corner
            // of its frame in the window, seen by nobody and in the way of no click.
            var unseen = getComputedStyle(embed).visibility === 'hidden' || width < 1 || height < 1
                || left + width <= 0 || top + height <= 0 || left >= window.innerWidth || top >= window.innerHeight;
            if (unseen) {
                left = Math.min(Math.max(left, 1 - Math.max(width, 1)), window.innerWidth - 1);
                top = Math.min(Math.max(top, 1 - Math.max(height, 1)), window.innerHeight - 1);
            }
            frame.style.opacity = unseen ? '0' : '';
            frame.style.pointerEvents = unseen ? 'none' : '';
            frame.style.left = (left + window.scrollX) + 'px';
            frame.style.top = (top + window.scrollY) + 'px';
            frame.style.width = Math.max(width, 1) + 'px';
            frame.style.height = Math.max(height, 1) + 'px';
        }

        function closeFrame(frame) {
            if (connections.has(frame)) {
                connections.get(frame).close();
                connections.delete(frame);
            }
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
                var frame = document.createElement('iframe');
                frame.name = marker;
                frame.setAttribute('scrolling', 'no');
                // Opaque from the start: the engine draws its "plugin not supported" box for the embed
                // beneath, which would show through until the player's page has loaded.
                frame.style.cssText = 'position:absolute;border:0;margin:0;padding:0;z-index:2147483647;background:#000';
                place(embed, frame);
                layer.appendChild(frame);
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
            standins.forEach(removeStandin);
            refresh();
        };
        refresh();
    }

    function addsEmbed(record) {
        return Array.prototype.some.call(record.addedNodes, function (node) {
            return node.nodeType === Node.ELEMENT_NODE
                && (node.tagName === 'EMBED' || node.tagName === 'OBJECT' || node.querySelector('embed, object') !== null);
        });
    }
    var watch = new MutationObserver(function (records) {
        if (!records.some(addsEmbed))
            return;
        watch.disconnect();
        standIn();
    });
    // The engine gives a renderer it started again after a crash its scripts late, once the document
    // may already hold its elements.
    if (document.querySelector('embed, object'))
        standIn();
    else
        watch.observe(document, { childList: true, subtree: true });
})();
