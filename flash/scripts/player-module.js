// The emulator's WebAssembly module: read and compiled once, or handed over by another player. Part of
// the player page's closure (flash-player.js).

// The players of one page share its renderer, where a module compiled by one can be handed to
// another of the same origin. The page gives a new player a port to one that has played, which
// sends its module there: taken if it comes before this player's own is read and compiled. A player
// the page made ready in advance with such a port (#module-from-page) reads and compiles nothing
// unless the module fails to come. While the other player still compiles it says so every
// ModuleHandOverMs / 2; once it has said nothing for ModuleHandOverMs (it failed, or its frame has
// gone), or has not sent the module within ModuleWaitMs, this player reads and compiles its own. Two
// compilations at once would only slow both.
var ModuleHandOverMs = 1000;
var ModuleWaitMs = 10 * ModuleHandOverMs;
function readAndCompile(href, waitForModule) {
    var reading = null;
    var startRead = null;
    var taken = null;
    var compiled = new Promise(function (resolve, reject) {
        taken = function (module) {
            if (reading)
                reading.stop();
            resolve(module);
        };
        startRead = function () {
            if (reading)
                return;
            reading = compileInParts(href);
            reading.module.then(resolve, reject);
        };
        if (!waitForModule)
            startRead();
    });
    var settled = false;
    compiled.then(function () { settled = true; }, function () { settled = true; });
    var handingOver = false;
    return {
        compiled: compiled,
        // The movie came with no port: the module comes from the one given before, or from here.
        noneGiven: function () {
            if (!handingOver)
                startRead();
        },
        takeFrom: function (port) {
            handingOver = true;
            var silence = null;
            var longest = null;
            function stopWaiting() {
                clearTimeout(silence);
                clearTimeout(longest);
                port.close();
            }
            function readOwn() {
                stopWaiting();
                if (!settled)
                    startRead();
            }
            longest = setTimeout(readOwn, ModuleWaitMs);
            function waitForWord() {
                clearTimeout(silence);
                silence = setTimeout(readOwn, ModuleHandOverMs);
            }
            port.onmessage = function (event) {
                if (event.data && event.data.compiling === true) {
                    waitForWord();
                    return;
                }
                stopWaiting();
                if (event.data && event.data.module instanceof WebAssembly.Module)
                    taken(event.data.module);
                else
                    startRead();
            };
            port.postMessage({ wanted: true });
            waitForWord();
        },
        // A module is sent only once the other end asks from its own page: one sent while the
        // port is still on its way there would arrive empty.
        giveTo: function (port) {
            port.onmessage = function (event) {
                if (!event.data || event.data.wanted !== true)
                    return;
                var stillCompiling = null;
                if (!settled) {
                    port.postMessage({ compiling: true });
                    stillCompiling = setInterval(function () { port.postMessage({ compiling: true }); }, ModuleHandOverMs / 2);
                }
                compiled.then(function (module) {
                    clearInterval(stillCompiling);
                    port.postMessage({ module: module });
                    port.close();
                }, function () {
                    clearInterval(stillCompiling);
                    port.postMessage({ failed: true });
                    port.close();
                });
            };
        }
    };
}

// The module is read in ModuleParts parts at once, and compiled as they arrive, in order: the engine
// reads a file of the program's own scheme more slowly in one request than in several, and compiles
// the first parts while the others still come (a page's first movie calls it about 15% sooner).
// Stopped (a module handed over meanwhile), its reads end and the engine drops what it compiled.
var ModuleParts = 8;
function compileInParts(href) {
    var requests = [];
    var reads = [];
    for (var part = 0; part < ModuleParts; ++part)
        reads.push(readOwnFile(href + '?part=' + part + '&of=' + ModuleParts, function (made) { requests.push(made); }));
    var next = 0;
    var stream = null;
    var body = new ReadableStream({
        start: function (controller) {
            stream = controller;
        },
        pull: function (controller) {
            if (next === reads.length) {
                controller.close();
                return undefined;
            }
            return reads[next++].then(function (read) {
                if (read.status !== 200)
                    throw new TypeError('Failed to fetch ' + href);
                controller.enqueue(new Uint8Array(read.response));
            });
        }
    });
    return {
        module: WebAssembly.compileStreaming(new Response(body, { headers: { 'Content-Type': 'application/wasm' } })),
        stop: function () {
            requests.forEach(function (request) { request.abort(); });
            stream.error(new TypeError('Stopped reading ' + href));
        }
    };
}

// The emulator's module is read and compiled from the start of this page, while the emulator
// itself and the movie still load (the build names the module the emulator takes in this engine);
// the emulator's own request for it is then answered with a stand-in body, and its instantiation
// takes the compiled module.
var CompiledModuleHeader = 'X-Xysc-Compiled-Module';
var emulatorModule = null;
if (typeof window.xyscEmulatorModule === 'string') {
    emulatorModule = { href: new URL(window.xyscEmulatorModule, location.href).href, requested: false };
    emulatorModule.compilation = readAndCompile(emulatorModule.href, location.hash === '#module-from-page');
    emulatorModule.compiled = emulatorModule.compilation.compiled;
    emulatorModule.compiled.catch(function () {});
}
// The script that joins the emulator to its module, which the emulator loads only once it is given a
// movie, is loaded from this page's start instead. The emulator's loader takes it as its own when it
// has run, and loads its own copy when it has not (the address differs, so it never waits on this one).
if (typeof window.xyscEmulatorCore === 'string') {
    var emulatorCore = document.createElement('script');
    emulatorCore.src = window.xyscEmulatorCore;
    document.head.appendChild(emulatorCore);
}

// The memory of the emulator's instance: one for the page, whatever plays in it.
var emulatorMemory = null;
function noteEmulatorMemory(made) {
    var exports = made.instance.exports;
    for (var name in exports) {
        if (!emulatorMemory && exports[name] instanceof WebAssembly.Memory)
            emulatorMemory = exports[name];
    }
    return made;
}
var nativeInstantiateStreaming = WebAssembly.instantiateStreaming;
WebAssembly.instantiateStreaming = function (source, imports) {
    return Promise.resolve(source).then(function (response) {
        if (!emulatorModule || !(response instanceof Response) || response.headers.get(CompiledModuleHeader) !== 'yes')
            return nativeInstantiateStreaming.call(WebAssembly, response, imports).then(noteEmulatorMemory);
        return emulatorModule.compiled.then(function (module) {
            return WebAssembly.instantiate(module, imports).then(function (instance) {
                return noteEmulatorMemory({ module: module, instance: instance });
            });
        });
    });
};
