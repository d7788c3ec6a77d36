// Where a movie's player lies: a layer in a closed shadow root of the body, and each player over the
// box its element takes. Part of the stand-in's closure (flash-standin.js).

var layer = null;
var failed = false;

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
