// Runs in the page's own world of every frame, from its start: a Flash movie's element answers the
// page's scripts as it did under Flash Player. The stand-in names the methods of each movie's element
// (Flash's own, and the callbacks the movie offers, ExternalInterface.addCallback) with an event on
// the element; a call waits for the movie's answer in a synchronous request over the movie's line, and
// a call the movie makes meanwhile (ExternalInterface.call, or a "javascript:" address it opens) runs
// here before the answer comes. The movie's calls made while the page waits for nothing come with an
// event from the stand-in.
(function () {
    var NativeRequest = XMLHttpRequest;
    var open = NativeRequest.prototype.open;
    var send = NativeRequest.prototype.send;
    var parse = JSON.parse;
    var stringify = JSON.stringify;
    var globalEval = eval;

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
    // A function of the page a movie names, as Flash Player found it: a name, or a path of names from
    // the window, called on what holds it; or any expression, evaluated as the page's scripts would be.
    function pageFunction(expression) {
        if (/^[A-Za-z_$][\w$]*(\.[A-Za-z_$][\w$]*)*$/.test(expression)) {
            var names = expression.split('.');
            var holder = window;
            for (var i = 0; i < names.length - 1; ++i)
                holder = holder[names[i]];
            return { self: holder, call: holder[names[names.length - 1]] };
        }
        return { self: window, call: globalEval('(' + expression + ')') };
    }
    function runMovieCall(call) {
        try {
            if (call && typeof call.script === 'string') {
                globalEval(call.script);
                return undefined;
            }
            if (call && typeof call.expression === 'string' && Array.isArray(call.args)) {
                var target = pageFunction(call.expression);
                return target.call.apply(target.self, call.args);
            }
        } catch (e) {
        }
        return undefined;
    }
    // Sends the request, runs each call of the movie that comes back instead of the answer, and gives
    // the answer.
    function converse(link, path, fields) {
        var message = lineRequest(link, path, fields);
        while (message && message.call !== undefined)
            message = lineRequest(link, '/answer', { value: asLineValue(runMovieCall(message.call)) });
        return message && message.answered ? message.value : undefined;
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
        var holder = event.target;
        link.names.forEach(function (name) {
            try {
                Object.defineProperty(holder, String(name), {
                    configurable: true,
                    writable: true,
                    value: function () {
                        var call = { args: Array.prototype.slice.call(arguments) };
                        call[link.flash ? 'flash' : 'name'] = String(name);
                        return converse(link, '/call', { call: asLineValue(call) });
                    }
                });
            } catch (e) {
            }
        });
    }, true);
    document.addEventListener('xysc-flash-page-call', function (event) {
        var link = linkIn(event.detail);
        if (link)
            converse(link, '/answer', { value: asLineValue(runMovieCall(link.call)) });
    });
})();
