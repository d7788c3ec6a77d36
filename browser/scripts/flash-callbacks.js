// Runs in the page's own world, given to it once a movie there is granted script access: a function a
// Flash movie offers the page (ExternalInterface.addCallback) becomes a method of its embed and of the
// object that holds it, as Flash Player made it. The stand-in announces each one with an event on the
// element, and hears the page's calls the same way; it announces again those it offered before this
// script came when told that it has.
(function () {
    document.addEventListener('xysc-flash-callback', function (event) {
        var holder = event.target;
        var name = String(event.detail);
        try {
            Object.defineProperty(holder, name, {
                configurable: true,
                writable: true,
                value: function () {
                    var call;
                    try {
                        call = JSON.stringify({ name: name, args: Array.prototype.slice.call(arguments) });
                    } catch (e) {
                        return undefined;
                    }
                    holder.dispatchEvent(new CustomEvent('xysc-flash-call', { detail: call }));
                    return undefined;
                }
            });
        } catch (e) {
        }
    }, true);
    document.dispatchEvent(new CustomEvent('xysc-flash-callbacks-ready'));
})();
