// Reports to the viewer, from its isolated world, what it learns inside a frame.
// %1, %2: what starts a report of a frame's completion and of a click on another application's link,
// with the secret of the run; %3: the name of the movie stand-in frames; %4: the schemes that stay
// inside the program, separated by "|".
(function () {
    function report(leadIn, url) {
        console.log(leadIn + url);
    }

    // A link of another application's scheme, clicked by the user with a pointer and left to its default
    // by the page. A key that "clicks" the focused link is no such click: the page can move the focus
    // to the link while the user types.
    var insideSchemes = new RegExp('^(%4):$', 'i');
    function isPointerClick(event) {
        return event.isTrusted && event.detail > 0 && !('pointerType' in event && event.pointerType === '');
    }
    window.addEventListener('click', function (event) {
        if (!event.isTrusted || event.defaultPrevented || event.button !== 0)
            return;
        var path = event.composedPath();
        for (var i = 0; i < path.length; ++i) {
            var link = path[i];
            if ((link.tagName === 'A' || link.tagName === 'AREA') && link.hasAttribute('href')) {
                var url;
                try { url = new URL(link.href); } catch (e) { return; }
                if (insideSchemes.test(url.protocol))
                    return;
                event.preventDefault();
                if (isPointerClick(event))
                    report('%2', url.href);
                return;
            }
        }
    });

    // The page itself, and the nested pages that stand in for a plug-in, are not reported here.
    if (window.top === window || window.name === '%3')
        return;
    var host = null;
    try { host = window.frameElement; } catch (e) {}
    if (host && (host.tagName === 'EMBED' || host.tagName === 'OBJECT'))
        return;
    window.addEventListener('load', function () {
        report('%1', location.href);
    });
})();
