// Reads or writes one member of the document, reached by a path of names matched whatever their
// letter case. The viewer calls this function with its arguments; it answers {ok, value} or {error}.
(function (path, member, isWrite, value) {
    function resolve(target, name) {
        if (name in Object(target))
            return name;
        var lower = name.toLowerCase();
        for (var key in target) {
            if (key.toLowerCase() === lower)
                return key;
        }
        return null;
    }
    function describe(names) { return names.length ? names.join('.') : 'the browser'; }

    var node = { Document: document };
    for (var i = 0; i < path.length; ++i) {
        var key = resolve(node, path[i]);
        if (key === null)
            return { error: describe(path.slice(0, i)) + ' has no member "' + path[i] + '"' };
        node = node[key];
        if (node === null || node === undefined)
            return { error: 'The page has no ' + describe(path.slice(0, i + 1)) };
    }

    var lowerMember = member.toLowerCase();
    if (isWrite && lowerMember === 'scroll' && node instanceof HTMLBodyElement) {
        node.setAttribute('scroll', value);
        var overflow = value.toLowerCase() === 'no' ? 'hidden' : '';
        node.style.overflow = overflow;
        if (node.ownerDocument.documentElement)
            node.ownerDocument.documentElement.style.overflow = overflow;
        return { ok: true };
    }

    var target = resolve(node, member);
    if (isWrite) {
        node[target === null ? member : target] = value;
        return { ok: true };
    }
    if (target === null)
        return { error: describe(path) + ' has no member "' + member + '"' };
    var result = node[target];
    return { ok: true, value: (result === null || result === undefined) ? '' : String(result) };
})
