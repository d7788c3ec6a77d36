// Makes a movie's requests to this page's origin, and hands back their answers a chunk at a time, as it
// is asked: in the page's isolated world, from a page of the origin that nothing else loads into.
// %1: the prefix of its answers, with the run's secret; %2: the origin it makes requests to, which
// must be its document's (a policy file that was not there, or that was sent elsewhere, is not).
(function () {
    var readers = new Map();
    function answer(message) {
        console.log('%1' + JSON.stringify(message));
    }
    window.xyscFetcher = {
        start: function (request) {
            if (location.origin !== '%2') {
                answer({ id: request.id, failed: true });
                return;
            }
            var init = { method: request.method, headers: request.headers, credentials: request.credentials ? 'include' : 'omit',
                         mode: 'same-origin', redirect: 'follow' };
            if (request.body)
                init.body = xyscBytesAsText.decode(request.body);
            readers.set(request.id, null);
            fetch(request.url, init).then(function (response) {
                if (!readers.has(request.id)) {
                    if (response.body)
                        response.body.cancel();
                    return;
                }
                readers.set(request.id, response.body ? response.body.getReader() : null);
                var headers = [];
                response.headers.forEach(function (value, name) { headers.push([name, value]); });
                answer({ id: request.id, head: { status: response.status, statusText: response.statusText, headers: headers,
                                                 url: response.url, redirected: response.redirected } });
            }, function () {
                readers.delete(request.id);
                answer({ id: request.id, failed: true });
            });
        },
        pull: function (id) {
            var reader = readers.get(id);
            if (!reader) {
                readers.delete(id);
                answer({ id: id, done: true });
                return;
            }
            reader.read().then(function (part) {
                if (part.done)
                    readers.delete(id);
                answer(part.done ? { id: id, done: true } : { id: id, chunk: xyscBytesAsText.encode(part.value) });
            }, function () {
                readers.delete(id);
                answer({ id: id, failed: true });
            });
        },
        cancel: function (id) {
            var reader = readers.get(id);
            readers.delete(id);
            if (reader)
                reader.cancel();
        }
    };
})();
