#pragma once

#include <QString>

// The website's and the video host's addresses, exactly as the browsers are sent to them and as the
// handlers compare them: plain text, nothing escaped.
namespace site {

QString SiteHost();
QString UserCenterHost();
QString TradeHost();
QString VideoHost();

inline constexpr char PartnerCode[] = "117627";
inline constexpr char ClientVersion[] = "2.4";

QString LoginCheckUrl();
QString LoginPageUrl();
QString VideoPageUrl();
QString PlayerMovieUrl();
QString BetHomeUrl();
QString BroadcastUrl();
QString PaymentPageUrl();

// The address PlayXysc sends the live browser to: the login check with a cache-busting number.
QString LoginCheckAddress(qint64 localUnixSeconds);
// The address NavigateBobao sends the broadcast bar to.
QString BroadcastAddress(qint64 localUnixSeconds);

} // namespace site
