// Which elements of a document are Flash movies, and what their markup asks for, as Flash Player read
// it. Part of the stand-in's closure (flash-standin.js).

// The markups Flash Player played: an <embed> of the Flash type or of a ".swf" address; an
// <object> of the Flash type with its data; and, as the old Windows browser had it, an <object>
// of Flash Player's class with its movie in a <param>. Of Flash elements nested in one another
// the outermost plays, as in a browser with the plug-in, but for an object of the class, which
// such a browser passed over for what it holds.
var FlashType = 'application/x-shockwave-flash';
var FlashClass = 'clsid:d27cdb6e-ae6d-11cf-96b8-444553540000';
function isSwfAddress(address) {
    return /\.swf([?#]|$)/i.test(address || '');
}
function paramOf(object, name) {
    var params = object.querySelectorAll(':scope > param');
    for (var i = 0; i < params.length; ++i) {
        if ((params[i].getAttribute('name') || '').toLowerCase() === name)
            return params[i].getAttribute('value');
    }
    return null;
}
function isOfFlashClass(element) {
    return element.tagName === 'OBJECT' && (element.getAttribute('classid') || '').toLowerCase() === FlashClass;
}
function isFlashMarkup(element) {
    var type = (element.getAttribute('type') || '').toLowerCase();
    if (element.tagName === 'EMBED')
        return type === FlashType || (!type && isSwfAddress(element.getAttribute('src')));
    if (element.tagName !== 'OBJECT')
        return false;
    if (isOfFlashClass(element))
        return !!(paramOf(element, 'movie') || paramOf(element, 'src'));
    return !!element.getAttribute('data') && (type === FlashType || (!type && isSwfAddress(element.getAttribute('data'))));
}
function isFlashElement(element) {
    if (!isFlashMarkup(element))
        return false;
    if (isOfFlashClass(element) && Array.prototype.some.call(element.querySelectorAll('embed, object'), isFlashMarkup))
        return false;
    for (var outer = element.parentElement; outer; outer = outer.parentElement) {
        if ((outer.tagName === 'OBJECT' || outer.tagName === 'EMBED') && isFlashMarkup(outer) && !isOfFlashClass(outer))
            return false;
    }
    return true;
}
// The movie's address as the element gives it, made whole against the document's.
function movieAddressOf(element) {
    var given = element.tagName === 'EMBED' ? element.getAttribute('src')
        : isOfFlashClass(element) ? (paramOf(element, 'movie') || paramOf(element, 'src')) : element.getAttribute('data');
    return new URL(given || '', document.baseURI);
}

// An answer is taken for a movie as Flash Player took one: by its type, or by its first bytes when
// its type says nothing. One that says it is text or a picture, forbids reading it as anything
// else, or is a file to save, is no movie.
function servesFlashMovie(headers, bytes) {
    var type = (headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
    if (/^\s*attachment/i.test(headers.get('Content-Disposition') || ''))
        return false;
    if (type === 'application/x-shockwave-flash' || type === 'application/vnd.adobe.flash.movie')
        return true;
    if (/^(text|image|audio|video)\//.test(type) || /nosniff/i.test(headers.get('X-Content-Type-Options') || ''))
        return false;
    // Compressed with zlib or LZMA, or not at all.
    var signature = String.fromCharCode.apply(null, new Uint8Array(bytes, 0, Math.min(3, bytes.byteLength)));
    return signature === 'FWS' || signature === 'CWS' || signature === 'ZWS';
}

// The markup's parameters, as Flash Player read them: an embed's attributes, an object's own
// attributes and its <param> elements.
function parametersOf(element) {
    var parameters = {};
    for (var i = 0; i < element.attributes.length; ++i)
        parameters[element.attributes[i].name.toLowerCase()] = element.attributes[i].value;
    if (element.tagName === 'OBJECT') {
        element.querySelectorAll(':scope > param').forEach(function (param) {
            var name = (param.getAttribute('name') || '').toLowerCase();
            if (name)
                parameters[name] = param.getAttribute('value') || '';
        });
    }
    return parameters;
}

// Flash Player's grant: "always", or "samedomain" for a movie from this page's own origin.
function grantsScriptAccess(embed, address) {
    var grant = parametersOf(embed).allowscriptaccess || '';
    return /^always$/i.test(grant) || (/^samedomain$/i.test(grant) && new URL(address).origin === location.origin);
}
