#pragma once

#include "site/SiteEndpoints.h"

#include <QString>

// An address on the trading site of this build's hosts.
inline QString tradeAddress(const char *pathAndQuery)
{
    return QStringLiteral("http://") + site::TradeHost() + QLatin1String(pathAndQuery);
}
