// Bytes as text (base64), the way the body of a movie's request to another host travels from the page's
// isolated world to the viewer, in the request's address.
var xyscBytesAsText = {
    encode: function (bytes) {
        var text = '';
        for (var i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
    },
    decode: function (text) {
        var raw = atob(text);
        var bytes = new Uint8Array(raw.length);
        for (var i = 0; i < raw.length; ++i)
            bytes[i] = raw.charCodeAt(i);
        return bytes;
    }
};
