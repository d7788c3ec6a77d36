// Runs in the page's own world of every frame, from its start: a Flash movie's element answers the
// page's scripts as it did under Flash Player. The stand-in names the methods of each movie's element
// (Flash's own, and the callbacks the movie offers, ExternalInterface.addCallback) with an event on
// the element, and says with another how far its movie has come. Until the movie plays, Flash's own
// methods answer from that at once; then, and for every callback, a call waits for the movie's answer
// in a synchronous request over the movie's line, and a call the movie makes meanwhile
// (ExternalInterface.call, or a "javascript:" address it opens) runs here before the answer comes. The
// movie's calls made while the page waits for nothing come with an event from the stand-in. The line's
// messages are told in flash/README.md ("The line").
(function () {
    var NativeRequest = XMLHttpRequest;
    var open = NativeRequest.prototype.open;
    var send = NativeRequest.prototype.send;
    var parse = JSON.parse;
    var stringify = JSON.stringify;
    var globalEval = eval;
    var report = typeof reportError === 'function' ? reportError : function (error) { console.error(error); };

    // What the stand-in has told of each line: its elements, and how far its movie has come.
    var lines = new Map();
    function lineNamed(name) {
        if (!lines.has(name))
            lines.set(name, { holders: [], callbacks: new Set(), playing: false, percentLoaded: 0 });
        return lines.get(name);
    }

    function lineRequest(link, path, fields) {
        var query = new URLSearchParams(fields);
        query.set('line', link.line);
        var request = new NativeRequest();
        try {
            open.call(request, 'GET', link.address + path + '?' + query.toString(), false);
            send.call(request);
            return request.status === 200 ? parse(request.responseText) : {};
        } catch (e) {
            return {};
        }
    }
    function asLineValue(value) {
        if (value === undefined || typeof value === 'function')
            return '[]';
        try {
            return stringify([value]);
        } catch (e) {
            return '[]';
        }
    }
    // A function of the page a movie names, called as Flash Player called it: a name, or a path of names
    // from the window, called on what holds it; any other expression as (expression)(...arguments), so
    // that a member expression keeps its object, evaluated as the page's own scripts would be.
    function callPageFunction(expression, args) {
        if (/^[A-Za-z_$][\w$]*(\.[A-Za-z_$][\w$]*)*$/.test(expression)) {
            var names = expression.split('.');
            var holder = window;
            for (var i = 0; i < names.length - 1; ++i)
                holder = holder[names[i]];
            return holder[names[names.length - 1]].apply(holder, args);
        }
        return globalEval('(function () { return (' + expression + ')(...arguments); })').apply(undefined, args);
    }
    // A call of the movie's: the callbacks it has offered so far are methods of its elements before it
    // runs. An error of the page's function shows in the page's console, and the movie gets undefined.
    function runMovieCall(link, call) {
        if (call && Array.isArray(call.offered))
            defineMethods(link, call.offered, false);
        try {
            if (call && typeof call.script === 'string') {
                globalEval(call.script);
                return undefined;
            }
            if (call && typeof call.expression === 'string' && Array.isArray(call.args))
                return callPageFunction(call.expression, call.args);
        } catch (e) {
            report(e);
        }
        return undefined;
    }
    // Sends the request, runs each call of the movie that comes back instead of the answer, and gives
    // the answer.
    function converse(link, path, fields) {
        var message = lineRequest(link, path, fields);
        while (message && message.call !== undefined)
            message = lineRequest(link, '/answer', { id: message.id, value: asLineValue(runMovieCall(link, message.call)) });
        return message && message.answered ? message.value : undefined;
    }
    // Flash's own methods, answered here until the movie plays, as Flash Player answered them while the
    // movie was still arriving.
    var beforePlaying = {
        PercentLoaded: function (state) { return state.percentLoaded; },
        IsPlaying: function () { return false; },
        Play: function () { return undefined; },
        StopPlay: function () { return undefined; }
    };
    function defineMethods(link, names, flash) {
        var state = lineNamed(link.line);
        names.forEach(function (name) {
            name = String(name);
            // A callback is made once for its line's elements, whether its offer came on its own or with
            // a call; a line whose elements are not told yet (a renewing player's) makes none.
            if (!flash) {
                if (state.callbacks.has(name) || !state.holders.length)
                    return;
                state.callbacks.add(name);
            }
            var method = function () {
                if (flash && !state.playing && Object.prototype.hasOwnProperty.call(beforePlaying, name))
                    return beforePlaying[name](state);
                var call = { args: Array.prototype.slice.call(arguments) };
                call[flash ? 'flash' : 'name'] = name;
                return converse(link, '/call', { call: asLineValue(call) });
            };
            state.holders.forEach(function (holder) {
                try {
                    Object.defineProperty(holder, name, { configurable: true, writable: true, value: method });
                } catch (e) {
                }
            });
        });
    }
    function linkIn(detail) {
        var link;
        try {
            link = parse(String(detail));
        } catch (e) {
            return null;
        }
        return link && typeof link.line === 'string' && typeof link.address === 'string' ? link : null;
    }

    document.addEventListener('xysc-flash-methods', function (event) {
        var link = linkIn(event.detail);
        if (!link || !Array.isArray(link.names))
            return;
        var state = lineNamed(link.line);
        if (state.holders.indexOf(event.target) < 0)
            state.holders.push(event.target);
        defineMethods(link, link.names, !!link.flash);
    }, true);
    document.addEventListener('xysc-flash-state', function (event) {
        var link = linkIn(event.detail);
        if (!link)
            return;
        var state = lineNamed(link.line);
        state.playing = link.playing === true;
        state.percentLoaded = Math.max(0, Math.min(100, Math.floor(Number(link.percentLoaded) || 0)));
    }, true);
    document.addEventListener('xysc-flash-line-ended', function (event) {
        var link = linkIn(event.detail);
        if (link)
            lines.delete(link.line);
    }, true);
    document.addEventListener('xysc-flash-page-call', function (event) {
        var link = linkIn(event.detail);
        if (link && link.call && typeof link.id === 'number')
            converse(link, '/answer', { id: link.id, value: asLineValue(runMovieCall(link, link.call)) });
    });
})();
