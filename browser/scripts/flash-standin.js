// Stands in for the Flash player over each Flash <embed>: looks at what the movie's address serves, and
// plays a Flash movie in the bundled emulator's page; anything else is shown as a nested page.
// %1: the name of the stand-in frames; %2: the emulator's scheme; %3: the length of a label of a
// player origin's host; %4: the most of a movie's answer that is read.
(function () {
    var marker = '%1';
    var sizeCap = Number('%4');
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

    function playInEmulator(frame, embed, address, bytes) {
        frame.addEventListener('load', function () {
            frame.contentWindow.postMessage({ url: address, bytes: bytes, parameters: parametersOf(embed) },
                                            playerOrigin, [bytes]);
        }, { once: true });
        frame.src = playerPage;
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
