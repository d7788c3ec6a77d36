/*
 * Reads each setting from the environment anew at every call, with a default to fall back on, and
 * writes two of them as JavaScript globals for the player page.
 */
#include "flash/PlayerSettings.h"

#include <QtGlobal>

namespace flash {

namespace {
// A whole number of at least the least, or the default.
int settingOr(const char *name, int least, int defaultValue)
{
    // The flag tells a real 0 from an unset or unreadable value, which also reads as 0: a renewal
    // size of "0" is kept, while a timeout of "0" is below its least of 1 and becomes 30.
    bool isNumber = false;
    const int value = qEnvironmentVariableIntValue(name, &isNumber);
    return isNumber && value >= least ? value : defaultValue;
}
} // namespace

int PlayerSettings::renewalMegabytes()
{
    return settingOr("XYSC_PLAYER_RENEWAL_MB", 0, DefaultRenewalMegabytes);
}

int PlayerSettings::renewalTimeoutSeconds()
{
    return settingOr("XYSC_PLAYER_RENEWAL_TIMEOUT_S", 1, DefaultRenewalTimeoutSeconds);
}

int PlayerSettings::renewalRetrySeconds()
{
    return settingOr("XYSC_PLAYER_RENEWAL_RETRY_S", 1, DefaultRenewalRetrySeconds);
}

QByteArray PlayerSettings::script()
{
    return "var xyscPlayerRenewalMegabytes = " + QByteArray::number(renewalMegabytes()) + ";\n"
        + "var xyscPlayerRenewalRetrySeconds = " + QByteArray::number(renewalRetrySeconds()) + ";\n";
}

} // namespace flash
