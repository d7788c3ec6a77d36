#pragma once

#include <QByteArray>

namespace flash {

// The player page's own script (player.js): one closure, whose parts, each a concern of its own, are
// read from files of their own (flash/scripts/player-*.js) and put in its place for them.
class PlayerScript
{
public:
    static QByteArray source();
};

} // namespace flash
