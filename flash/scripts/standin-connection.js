// What one movie's player asks of this page over its message channel: requests, callbacks it offers,
// navigations; and the page's end of the movie's line. Part of the stand-in's closure
// (flash-standin.js).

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
            entry.source = openSource(url.href, method, headers, body, withCookies(url, movieOrigin), line);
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
        var go = function () {
            try {
                target.location.href = url.href;
            } catch (e) {
            }
        };
        if (target === window || isOwnOrigin(target))
            go();
        else if (request.clicked === true)
            whenActivated(go);
    }
    // A document sends a frame above it elsewhere as the engine lets its own script: one of its own
    // origin at any time, one of another origin only in answer to a click, here a click on the movie.
    function isOwnOrigin(target) {
        try {
            return target.location.origin === location.origin;
        } catch (e) {
            return false;
        }
    }
    // The click reached the player's frame; the engine tells this frame of it on a way of its own,
    // which can come after the player's message, so the movie's word waits a moment for the engine's.
    var ActivationWaitMs = 1000;
    function whenActivated(then) {
        var activation = navigator.userActivation;
        if (!activation)
            return;
        var started = performance.now();
        (function check() {
            if (activation.isActive)
                then();
            else if (performance.now() - started < ActivationWaitMs)
                setTimeout(check, 20);
        })();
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
    this.hasPlayed = function () {
        return line.playing === true;
    };
    this.shareModule = function (modulePort) {
        send({ shareModule: true, port: modulePort }, [modulePort]);
    };
    this.close = function () {
        if (polling)
            polling.abort();
        polling = null;
        Array.from(requests.keys()).forEach(cancel);
        port.close();
    };
}
