#pragma once

#include <QByteArray>

namespace flash {

// What the player page is told by the program, as a script of its own (player-settings.js).
class PlayerSettings
{
public:
    static constexpr int DefaultRenewalMegabytes = 256;

    // How far the emulator's memory may grow while a movie plays before the player is renewed: a
    // stream's whole download stays in that memory, which never shrinks and cannot pass 4 GB. The
    // setting XYSC_PLAYER_RENEWAL_MB, in megabytes (0: never renewed); DefaultRenewalMegabytes when
    // it is not set or not a number.
    static int renewalMegabytes();
    static QByteArray script();
};

} // namespace flash
