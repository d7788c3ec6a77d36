// Where a movie may send its page, and when it may open a window. Part of the player page's closure
// (flash-player.js).

// A movie opens a window only in answer to a recent click or key press in this frame, as Flash
// Player let it. The engine lets a click count in every frame of its origin, and the movies of one
// page share their player origin: the click must have reached this frame itself, within the
// engine's lifespan of a click (five seconds).
var lastInputHere = -Infinity;
['pointerdown', 'mousedown', 'keydown', 'touchstart'].forEach(function (type) {
    window.addEventListener(type, function (event) {
        if (event.isTrusted)
            lastInputHere = performance.now();
    }, true);
});
var clickedRecently = function () {
    return navigator.userActivation.isActive && performance.now() - lastInputHere < 5000;
};
// The emulator asks before it opens any address (openUrlMode "confirm"); no dialog is ever shown,
// and what it may open is decided where it opens it (window.open below).
window.confirm = function () { return true; };

// A script address ("javascript:" as the engine reads it, whatever the letter case of its scheme
// and the spaces around it) that a movie opens runs in the page, as Flash Player ran it there.
// Says whether the address was one; one whose script does not decode runs nowhere.
function ranAsScriptAddress(url) {
    var address;
    try {
        address = new URL(String(url), location.href);
    } catch (e) {
        return false;
    }
    if (address.protocol !== 'javascript:')
        return false;
    var source;
    try {
        source = decodeURIComponent(address.href.slice('javascript:'.length));
    } catch (e) {
        return true;
    }
    answerOfThePage({ script: source });
    return true;
}

// Flash's targets are the page's, whose frame holds this one. Flash Player asked for a click only
// before it opened a window: a movie sends its own page elsewhere ("_self", "_parent", "_top" or no
// target, for the embedding document, its parent and the top) whenever it likes, as the page's own
// scripts can, and the embedding document makes that navigation as its own. A new window ("_blank",
// or a name of its own) opens only on a click on this movie.
var ownPageTarget = /^(_self|_parent|_top|)$/i;
function sendOwnPage(url, target) {
    if (page)
        page.postMessage({ navigate: { url: String(url), target: String(target).toLowerCase(), clicked: clickedRecently() } });
}
var nativeOpen = window.open;
window.open = function (url, target) {
    if (ranAsScriptAddress(url))
        return null;
    var name = String(target || '');
    if (ownPageTarget.test(name)) {
        sendOwnPage(url, name);
        return null;
    }
    if (!clickedRecently())
        return null;
    return nativeOpen.call(window, url, name);
};
// For a movie that gives no target the emulator assigns its own frame's location, through this
// (the build points the emulator's binding here): a script address runs in the page as above, any
// other address is the embedding document's to go to.
Object.defineProperty(window, 'xyscAssignLocation', {
    value: function (location, url) {
        if (!ranAsScriptAddress(url))
            sendOwnPage(url, '_self');
    }
});
if (window.navigation) {
    window.navigation.addEventListener('navigate', function (event) {
        if (!event.cancelable)
            return;
        event.preventDefault();
        var url = new URL(event.destination.url);
        if (!ranAsScriptAddress(url))
            sendOwnPage(url.href, '_self');
    });
}
