// Reports the completion of a sub-frame to the viewer, from the viewer's isolated world.
// %1: the report prefix with the secret of the run; %2: the name of the movie stand-in frames.
(function () {
    // The page itself, and the nested pages that stand in for a plug-in, are not reported here.
    if (window.top === window || window.name === '%2')
        return;
    var host = null;
    try { host = window.frameElement; } catch (e) {}
    if (host && (host.tagName === 'EMBED' || host.tagName === 'OBJECT'))
        return;
    window.addEventListener('load', function () {
        console.log('%1' + location.href);
    });
})();
