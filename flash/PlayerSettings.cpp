#include "flash/PlayerSettings.h"

#include <QtGlobal>

namespace flash {

int PlayerSettings::renewalMegabytes()
{
    bool isNumber = false;
    const int megabytes = qEnvironmentVariableIntValue("XYSC_PLAYER_RENEWAL_MB", &isNumber);
    return isNumber && megabytes >= 0 ? megabytes : DefaultRenewalMegabytes;
}

QByteArray PlayerSettings::script()
{
    return "var xyscPlayerRenewalMegabytes = " + QByteArray::number(renewalMegabytes()) + ";\n";
}

} // namespace flash
