// A movie's line to this page's scripts (the calls scheme, flash/README.md "The line"), and what the
// page's world is told of the movie's element. Part of the stand-in's closure (flash-standin.js).

function randomHex(length) {
    return Array.from(crypto.getRandomValues(new Uint8Array(length)), function (byte) {
        return (byte < 16 ? '0' : '') + byte.toString(16);
    }).join('');
}
// The calls between a movie and this page's scripts travel over a line of the viewer's, known to
// the movie's player by a token that only it is given, and to this page's scripts by a name.
var callsAddress = '%6://' + playerOrigin.slice('%2://'.length);
// The line ends when its element goes, or its answer is no movie: the viewer is told at once, and the
// page's world forgets it.
function endLine(line) {
    if (!line || line.ended)
        return;
    line.ended = true;
    document.dispatchEvent(new CustomEvent('xysc-flash-line-ended', { detail: JSON.stringify({ line: line.name, address: callsAddress }) }));
    var request = new XMLHttpRequest();
    request.open('GET', callsAddress + '/end?' + new URLSearchParams({ line: line.name }).toString());
    request.send();
}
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
