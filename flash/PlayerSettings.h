#pragma once

#include <QByteArray>

namespace flash {

// The player's settings, from the environment: what the player page is told by the program, as a
// script of its own (player-settings.js), and how long the stand-in waits for a renewing player.
class PlayerSettings
{
public:
    static constexpr int DefaultRenewalMegabytes = 256;
    static constexpr int DefaultRenewalTimeoutSeconds = 30;
    static constexpr int DefaultRenewalRetrySeconds = 60;

    // How far the emulator's memory may grow while a movie plays before the player is renewed: a
    // stream's whole download stays in that memory, which never shrinks and cannot pass 4 GB. The
    // setting XYSC_PLAYER_RENEWAL_MB, in megabytes (0: never renewed); DefaultRenewalMegabytes when
    // it is not set or not a number.
    static int renewalMegabytes();
    // How long a renewing player may take to play before the stand-in gives it up and the first plays
    // on: XYSC_PLAYER_RENEWAL_TIMEOUT_S, in seconds (at least 1); the stand-in is told it as it is
    // made (browser/PageScripts).
    static int renewalTimeoutSeconds();
    // How long after asking to be renewed a player asks again, its renewal given up:
    // XYSC_PLAYER_RENEWAL_RETRY_S, in seconds (at least 1).
    static int renewalRetrySeconds();
    static QByteArray script();
};

} // namespace flash
