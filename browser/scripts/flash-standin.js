// Stands in for the Flash player over each Flash <embed>: looks at what the movie's address serves, and
// plays a Flash movie in the bundled emulator's page; anything else is shown as a nested page.
// %1: the name of the stand-in frames; %2: the emulator's scheme; %3: the length of a label of a
// player origin's host; %4: the most of a movie's answer that is read; %5: the prefix of a report to
// the viewer, with the run's secret; %6: the name of the report of a movie granted script access.
//
// The movie's own requests (other movies, streams, data) come back here from its player over a
// message channel and are made from this page, so they reach the movie's host as the page's own
// requests do, with its cookies; bodies are handed on a chunk at a time, as the player asks for them.
(function () {
    var marker = '%1';
    var sizeCap = Number('%4');
    var reportPrefix = '%5';
    var scriptAccessReport = '%6';
    // This page's own player origin: its origin in hexadecimal, in labels.
    var playerOrigin = (function () {
        var digits = Array.from(new TextEncoder().encode(location.origin), function (byte) {
            return (byte < 16 ? '0' : '') + byte.toString(16);
        }).join('');
        return '%2://' + digits.match(new RegExp('.{1,%3}', 'g')).join('.');
    })();
    var playerPage = playerOrigin + '/player.html';
    var standins = new Map();
    var layer = null;
    var failed = false;

    function isFlashEmbed(element) {
        if (element.tagName !== 'EMBED')
            return false;
        var type = (element.getAttribute('type') || '').toLowerCase();
        var source = element.getAttribute('src') || '';
        return type === 'application/x-shockwave-flash' || (!type && /\.swf([?#]|$)/i.test(source));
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

    function servesFlashMovie(response, bytes) {
        var type = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
        if (type === 'application/x-shockwave-flash')
            return true;
        // Compressed with zlib or LZMA, or not at all.
        var signature = String.fromCharCode.apply(null, new Uint8Array(bytes, 0, Math.min(3, bytes.byteLength)));
        return signature === 'FWS' || signature === 'CWS' || signature === 'ZWS';
    }

    // The markup's parameters, as Flash Player read them from the embed.
    function parametersOf(embed) {
        var parameters = {};
        for (var i = 0; i < embed.attributes.length; ++i)
            parameters[embed.attributes[i].name.toLowerCase()] = embed.attributes[i].value;
        return parameters;
    }

    // Flash Player's grant: "always", or "samedomain" for a movie from this page's own origin.
    function grantsScriptAccess(embed, address) {
        var grant = embed.getAttribute('allowscriptaccess') || '';
        return /^always$/i.test(grant) || (/^samedomain$/i.test(grant) && new URL(address).origin === location.origin);
    }

    // A movie granted script access is known to the viewer by a token that only its player is given.
    function grantScriptAccess() {
        var token = Array.from(crypto.getRandomValues(new Uint8Array(16)), function (byte) {
            return (byte < 16 ? '0' : '') + byte.toString(16);
        }).join('');
        console.log(reportPrefix + scriptAccessReport + ':' + token);
        return token;
    }

    function playInEmulator(frame, embed, address, bytes) {
        var channel = new MessageChannel();
        var token = grantsScriptAccess(embed, address) ? grantScriptAccess() : '';
        connections.set(frame, new MovieConnection(channel.port1, embed, token !== ''));
        frame.addEventListener('load', function () {
            frame.contentWindow.postMessage({ url: address, bytes: bytes, parameters: parametersOf(embed), token: token },
                                            playerOrigin, [bytes, channel.port2]);
        }, { once: true });
        frame.src = playerPage;
    }

    // What one movie's player asks of this page: its requests, and, with script access, the callbacks
    // it offers the page's scripts.
    var connections = new Map();
    function MovieConnection(port, embed, scriptAccess) {
        var readers = new Map();
        var callbackNames = new Set();
        function send(message, transfer) {
            port.postMessage(message, transfer || []);
        }
        function fail(id) {
            readers.delete(id);
            send({ id: id, failed: true });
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
            if (!/^https?:$/.test(url.protocol) || (method !== 'GET' && method !== 'POST') || readers.has(id)) {
                fail(id);
                return;
            }
            readers.set(id, null);
            // Its own host, as the page reaches it, with its cookies; another host as far as its CORS
            // headers let the page read it.
            var ownHost = url.origin === location.origin;
            var init = {
                method: method,
                headers: Array.isArray(request.headers) ? request.headers : [],
                credentials: ownHost ? 'include' : 'same-origin',
                mode: ownHost ? 'same-origin' : 'cors',
                redirect: 'follow',
                cache: 'no-store'
            };
            if (method === 'POST' && request.body instanceof ArrayBuffer)
                init.body = request.body;
            fetch(url.href, init).then(function (response) {
                if (!readers.has(id)) {
                    if (response.body)
                        response.body.cancel();
                    return;
                }
                readers.set(id, response.body ? response.body.getReader() : null);
                var headers = [];
                response.headers.forEach(function (value, name) { headers.push([name, value]); });
                send({ id: id, head: { status: response.status, statusText: response.statusText, headers: headers,
                                       url: response.url, redirected: response.redirected } });
            }, function () {
                if (readers.has(id))
                    fail(id);
            });
        }
        function pull(id) {
            var reader = readers.get(id);
            if (!reader) {
                readers.delete(id);
                send({ id: id, done: true });
                return;
            }
            reader.read().then(function (part) {
                if (!readers.has(id))
                    return;
                if (part.done) {
                    readers.delete(id);
                    send({ id: id, done: true });
                    return;
                }
                var chunk = part.value.buffer.slice(part.value.byteOffset, part.value.byteOffset + part.value.byteLength);
                send({ id: id, chunk: chunk }, [chunk]);
            }, function () {
                if (readers.has(id))
                    fail(id);
            });
        }
        function cancel(id) {
            var reader = readers.get(id);
            readers.delete(id);
            if (reader)
                reader.cancel();
        }
        // The page's scripts call a callback on the embed and on the object that holds it, as they did
        // under Flash Player; the call is handed to the movie, and gives nothing back.
        function offerCallback(name) {
            if (!scriptAccess || typeof name !== 'string' || callbackNames.has(name))
                return;
            callbackNames.add(name);
            var holders = [embed];
            if (embed.parentElement && embed.parentElement.tagName === 'OBJECT')
                holders.push(embed.parentElement);
            holders.forEach(function (holder) {
                holder.dispatchEvent(new CustomEvent('xysc-flash-callback', { detail: name }));
            });
        }
        function callFromPage(event) {
            var call;
            try {
                call = JSON.parse(String(event.detail));
            } catch (e) {
                return;
            }
            if (call && callbackNames.has(call.name) && Array.isArray(call.args))
                send({ callback: call.name, args: call.args });
        }
        port.onmessage = function (event) {
            var message = event.data || {};
            if (message.fetch !== undefined)
                start(message.fetch);
            else if (message.pull !== undefined)
                pull(message.pull);
            else if (message.cancel !== undefined)
                cancel(message.cancel);
            else if (message.callbackOffered !== undefined)
                offerCallback(message.callbackOffered);
        };
        if (scriptAccess) {
            embed.addEventListener('xysc-flash-call', callFromPage);
            if (embed.parentElement && embed.parentElement.tagName === 'OBJECT')
                embed.parentElement.addEventListener('xysc-flash-call', callFromPage);
        }
        this.close = function () {
            readers.forEach(function (reader, id) { cancel(id); });
            port.close();
        };
    }

    // The answer's bytes, or null past the cap: reading stops there.
    function readCapped(response) {
        var reader = response.body.getReader();
        var chunks = [];
        var size = 0;
        function next() {
            return reader.read().then(function (part) {
                if (part.done)
                    return new Blob(chunks).arrayBuffer();
                size += part.value.byteLength;
                if (size > sizeCap) {
                    reader.cancel();
                    return null;
                }
                chunks.push(part.value);
                return next();
            });
        }
        return next();
    }

    // The movie's address is asked once; a movie goes to the emulator, anything else (or no answer)
    // is shown from the address itself. An answer past the cap shows nothing, as a broken movie.
    function show(frame, embed) {
        var address = embed.src;
        fetch(address, { credentials: 'include' }).then(function (response) {
            return readCapped(response).then(function (bytes) {
                if (!bytes)
                    return { tooLarge: true };
                return { movie: response.ok && servesFlashMovie(response, bytes) ? bytes : null };
            });
        }).catch(function () {
            return {};
        }).then(function (answer) {
            if (standins.get(embed) !== frame || answer.tooLarge)
                return;
            if (answer.movie)
                playInEmulator(frame, embed, address, answer.movie);
            else
                frame.src = address;
        });
    }

    function place(embed, frame) {
        var box = embed.getBoundingClientRect();
        frame.style.left = (box.left + window.scrollX) + 'px';
        frame.style.top = (box.top + window.scrollY) + 'px';
        frame.style.width = box.width + 'px';
        frame.style.height = box.height + 'px';
    }

    function refresh() {
        standins.forEach(function (frame, embed) {
            if (!embed.isConnected) {
                if (connections.has(frame)) {
                    connections.get(frame).close();
                    connections.delete(frame);
                }
                frame.remove();
                sizes.unobserve(embed);
                standins.delete(embed);
            } else {
                place(embed, frame);
            }
        });
        document.querySelectorAll('embed').forEach(function (embed) {
            if (standins.has(embed) || !isFlashEmbed(embed) || !ensureLayer())
                return;
            var frame = document.createElement('iframe');
            frame.name = marker;
            frame.setAttribute('scrolling', 'no');
            frame.style.cssText = 'position:absolute;border:0;margin:0;padding:0;z-index:2147483647';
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
                                                       attributeFilter: ['src', 'type', 'width', 'height', 'style'] });
    window.addEventListener('resize', schedule);
})();
