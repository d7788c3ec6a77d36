// Reads or writes members of the document, one access after the other in a single run, each reaching
// its object afresh by a path of names matched whatever their letter case. The viewer calls this
// function with a list of accesses {path, member, isWrite, value} and, for writes, the time (ms since
// the epoch) after which it no longer waits for them. It answers {ok, value} with what the last access
// read, or, at the first access that cannot be carried out, {error, reached, failed} with that access's
// index; the accesses after it are not carried out. Writes that reach a page busy until after that time
// are not carried out at all: the viewer has given up on them, and they answer {expired}.
//
// error is a code, never a text: the viewer words it in the user's language (DomBridgeScript), from
// the names it sent, of which reached tells how many of the path were reached.
//   noMember   the object reached (the browser object when none was) has no member of the next name
//   noObject   the last object reached is null or undefined
//   notObject  the path ends in a plain value, whose members cannot be written
//   refused    the page threw while the access was carried out
(function (accesses, notAfter) {
    'use strict';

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

    function carryOut(path, member, isWrite, value) {
        var node = { Document: document };
        for (var i = 0; i < path.length; ++i) {
            var key = resolve(node, path[i]);
            if (key === null)
                return { error: 'noMember', reached: i };
            node = node[key];
            if (node === null || node === undefined)
                return { error: 'noObject', reached: i + 1 };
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
            // A plain value (a text, a number) has no members to write: the write would vanish.
            if (typeof node !== 'object' && typeof node !== 'function')
                return { error: 'notObject', reached: path.length };
            // In strict mode a member that cannot be written throws rather than staying as it was.
            node[target === null ? member : target] = value;
            return { ok: true };
        }
        if (target === null)
            return { error: 'noMember', reached: path.length };
        var result = node[target];
        return { ok: true, value: (result === null || result === undefined) ? '' : String(result) };
    }

    if (notAfter !== undefined && Date.now() > notAfter)
        return { expired: true };
    var answer = { ok: true, value: '' };
    for (var i = 0; i < accesses.length; ++i) {
        var access = accesses[i];
        try {
            answer = carryOut(access.path, access.member, access.isWrite, access.value);
        } catch (e) {
            // A setter that refuses its value: the access fails, not the whole run.
            answer = { error: 'refused' };
        }
        if (!answer.ok)
            return { error: answer.error, reached: answer.reached, failed: i };
    }
    return answer;
})
