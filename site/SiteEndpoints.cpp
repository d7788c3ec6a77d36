/*
 * Builds the site's addresses from the host names and fixed paths. The functions that take a time
 * append it to the matching fixed address, so each timed address begins with the untimed one.
 */
#include "site/SiteEndpoints.h"

#include "site/SiteHosts.h"

namespace site {

namespace {
// Puts nothing between host and path, so the path must bring its own leading slash.
QString http(const QString &host, const char *pathAndQuery)
{
    return QStringLiteral("http://") + host + QLatin1String(pathAndQuery);
}
} // namespace

QString SiteHost() { return QString::fromUtf8(hosts::SiteHost); }
QString UserCenterHost() { return QString::fromUtf8(hosts::UserCenterHost); }
QString TradeHost() { return QString::fromUtf8(hosts::TradeHost); }
QString VideoHost() { return QString::fromUtf8(hosts::VideoHost); }

// With the present constants the path is /api/Pacecam_117627_client_2.4.aspx, so a change of
// ClientVersion changes the page asked for, not a query value.
QString LoginCheckUrl()
{
    return QStringLiteral("http://") + SiteHost() + QStringLiteral("/api/Pacecam_")
        + QLatin1String(PartnerCode) + QStringLiteral("_client_") + QLatin1String(ClientVersion)
        + QStringLiteral(".aspx");
}

QString LoginPageUrl() { return http(UserCenterHost(), "/login.aspx"); }
QString VideoPageUrl() { return http(VideoHost(), "/1.html"); }
QString PlayerMovieUrl() { return http(VideoHost(), "/kuaiche/scsp/live5s.swf"); }
QString BetHomeUrl() { return http(TradeHost(), "/xysc/?_p=") + QLatin1String(PartnerCode); }
// The second question mark is what the website expects: there is no ampersand before "r=".
QString BroadcastUrl() { return http(TradeHost(), "/api/zjbb.aspx?lottype=xysc?r="); }
QString PaymentPageUrl() { return http(UserCenterHost(), "/account/payonline.aspx"); }

QString LoginCheckAddress(qint64 localUnixSeconds)
{
    return LoginCheckUrl() + QStringLiteral("?r=") + QString::number(localUnixSeconds);
}

QString BroadcastAddress(qint64 localUnixSeconds)
{
    // The fixed address already ends in "r=", so the bare number completes it, as in
    // "lottype=xysc?r=1700000000".
    return BroadcastUrl() + QString::number(localUnixSeconds);
}

} // namespace site
