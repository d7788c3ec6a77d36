// Compiles the emulator's module and keeps it for as long as this page lives: the players of this
// origin that compile the same bytes in this renderer meanwhile get the compiled module at once.
(function () {
    'use strict';
    if (typeof window.xyscEmulatorModule !== 'string')
        return;
    var request = new XMLHttpRequest();
    request.open('GET', new URL(window.xyscEmulatorModule, location.href).href);
    request.responseType = 'arraybuffer';
    request.onload = function () {
        if (request.status !== 200)
            return;
        WebAssembly.compile(request.response).then(function (module) {
            window.xyscKeptModule = module;
        }, function () {});
    };
    request.send();
})();
