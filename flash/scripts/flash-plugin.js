// Tells the page's own scripts that Flash Player is there, as a browser with the plug-in did: in
// navigator.plugins and navigator.mimeTypes, where the pages of Flash's day looked for a version before
// they wrote a movie's markup. Runs in the page's own world, in every frame, before the page's scripts.
(function () {
    'use strict';

    // Run once per frame: the viewer gives it only where the list has no Flash yet (PageScripts).
    var original = navigator.plugins;

    function value(v) { return { value: v, enumerable: true }; }
    // A page that asks for Flash's entry by its name is about to write a movie: the stand-in
    // (flash-standin.js) is told once, and makes a player ready.
    var told = false;
    function lookedFor(entry) {
        return {
            get: function () {
                if (!told) {
                    told = true;
                    document.dispatchEvent(new CustomEvent('xysc-flash-looked-for'));
                }
                return entry;
            }
        };
    }

    var flash = Object.create(Plugin.prototype);
    var movieType = Object.create(MimeType.prototype, {
        type: value('application/x-shockwave-flash'), suffixes: value('swf'),
        description: value('Shockwave Flash'), enabledPlugin: value(flash)
    });
    var splashType = Object.create(MimeType.prototype, {
        type: value('application/futuresplash'), suffixes: value('spl'),
        description: value('FutureSplash Player'), enabledPlugin: value(flash)
    });
    Object.defineProperties(flash, {
        name: value('Shockwave Flash'),
        description: value('Shockwave Flash 32.0 r0'),
        filename: value('libpepflashplayer.so'),
        version: value('32.0.0.0'),
        length: value(2),
        0: value(movieType),
        1: value(splashType),
        'application/x-shockwave-flash': lookedFor(movieType),
        'application/futuresplash': { value: splashType },
        item: { value: function (index) { return this[index] || null; } },
        namedItem: { value: function (name) { return this[name] || null; } }
    });

    // A list like the browser's own, with Flash first and the browser's own entries after it.
    function listOf(prototype, entries, nameOf) {
        var list = Object.create(prototype);
        var properties = { length: value(entries.length) };
        entries.forEach(function (entry, index) {
            properties[index] = value(entry);
            if (!(nameOf(entry) in properties))
                properties[nameOf(entry)] = entry === flash || entry === movieType ? lookedFor(entry) : { value: entry };
        });
        properties.item = { value: function (index) { return this[index] || null; } };
        properties.namedItem = { value: function (name) { return Object.prototype.hasOwnProperty.call(this, name) ? this[name] : null; } };
        properties.refresh = { value: function () {} };
        properties[Symbol.iterator] = { value: Array.prototype[Symbol.iterator] };
        Object.defineProperties(list, properties);
        return list;
    }
    var plugins = listOf(PluginArray.prototype, [flash].concat(Array.from(original || [])), function (p) { return p.name; });
    var mimeTypes = listOf(MimeTypeArray.prototype, [movieType, splashType].concat(Array.from(navigator.mimeTypes || [])),
                           function (m) { return m.type; });
    Object.defineProperty(navigator, 'plugins', { get: function () { return plugins; }, configurable: true });
    Object.defineProperty(navigator, 'mimeTypes', { get: function () { return mimeTypes; }, configurable: true });
})();
