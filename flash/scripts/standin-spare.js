// A player made ready before its movie. Part of the stand-in's closure (flash-standin.js).
//
// A movie's first call into its page waits for the player's renderer to start and for the emulator's
// 14 MB module to be read and compiled there. A page that looks for Flash's plug-in entry is about to
// write a movie: a player page is loaded for it at once, out of sight, and the first Flash element
// found takes it. So is a page that plays a movie: its next one finds a player ready, given the
// emulator the first one's player compiles. A spare nobody takes goes after SpareLifetimeMs.
var spare = null;
var SpareLifetimeMs = 30000;

function prepareSpare() {
    if (spare || standins.size >= MostMovies)
        return;
    if (!ensureLayer()) {
        if (!document.body)
            document.addEventListener('DOMContentLoaded', prepareSpare, { once: true });
        return;
    }
    var frame = document.createElement('iframe');
    frame.name = marker;
    frame.setAttribute('scrolling', 'no');
    // Where the engine lets it run as it would in sight: a corner of the window, seen by nobody and
    // in the way of no click.
    frame.style.cssText = 'position:absolute;border:0;margin:0;padding:0;left:0;top:0;width:1px;height:1px;opacity:0;pointer-events:none';
    layer.appendChild(frame);
    spare = frame;
    // Beside another movie's player, the spare takes the emulator that player compiles.
    var modules = moduleChannel(frame);
    if (!modules) {
        loadPlayerPage(frame, null);
    } else {
        frame.xyscModuleGiven = true;
        loadPlayerPage(frame, null, '#module-from-page').then(function () {
            frame.contentWindow.postMessage({ modulePort: modules.port2 }, playerOrigin, [modules.port2]);
        });
    }
    setTimeout(function () {
        if (spare === frame)
            dropSpare();
    }, SpareLifetimeMs);
}

function dropSpare() {
    if (spare)
        spare.remove();
    spare = null;
}

// The spare for an element, if there is one its markup can take: a player page's grant of the full
// screen is its frame's from the start, so an element that grants it gets a frame of its own.
function takeSpare(embed) {
    var frame = spare;
    if (!frame || /^true$/i.test(parametersOf(embed).allowfullscreen || ''))
        return null;
    spare = null;
    return frame;
}
