// Stands in for the Flash player: shows each Flash movie's address as a nested page over its <embed>.
// %1: the name of the stand-in frames.
(function () {
    var marker = '%1';
    var standins = new Map();
    var layer = null;
    var failed = false;

    function isFlashMovie(element) {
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
            if (standins.has(embed) || !isFlashMovie(embed) || !ensureLayer())
                return;
            var frame = document.createElement('iframe');
            frame.name = marker;
            frame.setAttribute('scrolling', 'no');
            frame.style.cssText = 'position:absolute;border:0;margin:0;padding:0;z-index:2147483647';
            frame.src = embed.src;
            place(embed, frame);
            layer.appendChild(frame);
            standins.set(embed, frame);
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
