// The movie's calls to and from the scripts of the page that embeds it. Part of the player page's
// closure (flash-player.js).

// The movie's link to the page that embeds it: its requests and the callbacks it offers travel over
// the channel that page gives with the movie. Calls between the movie and the page's scripts, which
// Flash answered at once, travel over the viewer's line for the movie (the calls scheme at this
// player origin's host), with the token the embedding page gave: a call waits in a synchronous
// request, which brings back the answer or a call the page makes meanwhile, run here first.
var page = null;
var token = '';
var scriptAccess = false;
var callsAddress = '';

function lineRequest(path, fields) {
    var query = new URLSearchParams(fields);
    query.set('token', token);
    var request = new XMLHttpRequest();
    try {
        request.open('GET', callsAddress + path + '?' + query.toString(), false);
        request.send();
        return request.status === 200 ? JSON.parse(request.responseText) : {};
    } catch (e) {
        return {};
    }
}
function asLineValue(value) {
    if (value === undefined)
        return '[]';
    try {
        return JSON.stringify([value]);
    } catch (e) {
        return '[]';
    }
}
// Sends the request, runs each call of the page that comes back instead of the answer, and gives
// the answer.
function converse(path, fields) {
    var message = lineRequest(path, fields);
    while (message && message.call !== undefined) {
        if (typeof message.frame === 'string') {
            runForOtherPlayer(message);
            message = lineRequest('/wait', {});
        } else {
            message = lineRequest('/answer', { id: message.id, value: asLineValue(runPageCall(message.call)) });
        }
    }
    return message && message.answered ? message.value : undefined;
}
// The players of the page that embeds this one share this page's thread: while this one waits in a
// call, a call for another comes here, and runs in that player's page, found by its frame's name.
// It answers over its own line.
function runForOtherPlayer(message) {
    var other = null;
    try {
        other = nativeOpen.call(window, '', message.frame);
        if (other && other !== window && typeof other.xyscRunCall === 'function')
            other.xyscRunCall(message.call, message.id);
    } catch (e) {
    }
}
Object.defineProperty(window, 'xyscRunCall', {
    value: function (call, id) {
        converse('/answer', { id: id, value: asLineValue(runPageCall(call)) });
    }
});
// What the page asks of the movie: a callback it offered, or one of Flash's own methods of its element.
var flashMethods = {
    PercentLoaded: function () { return player.PercentLoaded(); },
    IsPlaying: function () { return player.isPlaying; },
    Play: function () { player.play(); },
    StopPlay: function () { player.pause(); }
};
function runPageCall(call) {
    if (!player || !call || !Array.isArray(call.args))
        return undefined;
    try {
        if (typeof call.flash === 'string' && Object.prototype.hasOwnProperty.call(flashMethods, call.flash))
            return flashMethods[call.flash]();
        if (typeof call.name === 'string' && scriptAccess)
            return player.ruffle().callExternalInterface.apply(player.ruffle(), [call.name].concat(call.args));
    } catch (e) {
    }
    return undefined;
}
// The page's calls reach the movie through a request held open for them.
function pollLine() {
    var request = new XMLHttpRequest();
    var asked = performance.now();
    request.open('GET', callsAddress + '/poll?' + new URLSearchParams({ token: token }).toString());
    request.onload = function () {
        var message = {};
        try {
            message = JSON.parse(request.responseText);
        } catch (e) {
        }
        if (message.ended)
            return;
        if (message.call !== undefined)
            converse('/answer', { id: message.id, value: asLineValue(runPageCall(message.call)) });
        else if (performance.now() - asked < 1000)
            return void setTimeout(pollLine, 1000);
        pollLine();
    };
    request.onerror = function () { setTimeout(pollLine, 1000); };
    request.send();
}
// The callbacks the movie has offered go with each of its calls, so that they are the element's
// methods before the call runs in the page, as under Flash Player, whichever way their offer went.
var offeredCallbacks = [];
function answerOfThePage(call) {
    if (!scriptAccess)
        return undefined;
    call.offered = offeredCallbacks;
    return converse('/call', { call: asLineValue(call) });
}

// The emulator runs a movie's ExternalInterface.call with new Function("return (name)(...arguments);"),
// which this page's Content-Security-Policy refuses; that one form becomes a call in the page.
var NativeFunction = window.Function;
var externalCall = /^return \(([\s\S]*)\)\(\.\.\.arguments\);$/;
window.Function = function Function() {
    var call = arguments.length === 1 ? externalCall.exec(String(arguments[0])) : null;
    if (!call)
        return NativeFunction.apply(this, arguments);
    var expression = call[1];
    return function () {
        var passed;
        try {
            passed = JSON.stringify(Array.prototype.slice.call(arguments));
        } catch (e) {
            return undefined;
        }
        return answerOfThePage({ expression: expression, args: JSON.parse(passed) });
    };
};
window.Function.prototype = NativeFunction.prototype;

// The emulator makes a callback the movie offers a method of its element; the page hears of it.
var nativeDefineProperty = Object.defineProperty;
Object.defineProperty = function (target, name, descriptor) {
    var result = nativeDefineProperty.apply(Object, arguments);
    if (player && target === player && page && scriptAccess && typeof name === 'string' && descriptor
        && typeof descriptor.value === 'function') {
        if (offeredCallbacks.indexOf(name) < 0)
            offeredCallbacks.push(name);
        page.postMessage({ callbackOffered: name });
    }
    return result;
};
