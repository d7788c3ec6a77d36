/*
 * Checks the addresses the viewer asks for and the count of seconds that ends two of them. The
 * address tests compare whole strings built from the four host functions, so a host may change
 * without touching the tables while a path may not. The seconds are tested first with fixed
 * date-times, which make the rounding predictable, and then against the system clock under two
 * time zones set through TZ.
 */
#include "platform/Clock.h"
#include "site/LocalUnixSeconds.h"
#include "site/SiteEndpoints.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

struct AddressCase
{
    const char *name;
    QString actual;
    QString expected;
};

TEST(SiteEndpoints, AddressesAreExactlyTheWebsitesOwn)
{
    const QString site = site::SiteHost();
    const QString user = site::UserCenterHost();
    const QString trade = site::TradeHost();
    const QString video = site::VideoHost();
    // LoginCheckUrl() has no query, and LoginCheckAddress() adds "?r=" and the seconds.
    // BroadcastUrl() already ends in "r=", so BroadcastAddress() adds the number alone.
    const AddressCase cases[] = {
        {"LoginCheckUrl", site::LoginCheckUrl(), "http://" + site + "/api/Pacecam_117627_client_2.4.aspx"},
        {"LoginPageUrl", site::LoginPageUrl(), "http://" + user + "/login.aspx"},
        {"VideoPageUrl", site::VideoPageUrl(), "http://" + video + "/1.html"},
        {"PlayerMovieUrl", site::PlayerMovieUrl(), "http://" + video + "/kuaiche/scsp/live5s.swf"},
        {"BetHomeUrl", site::BetHomeUrl(), "http://" + trade + "/xysc/?_p=117627"},
        {"BroadcastUrl", site::BroadcastUrl(), "http://" + trade + "/api/zjbb.aspx?lottype=xysc?r="},
        {"PaymentPageUrl", site::PaymentPageUrl(), "http://" + user + "/account/payonline.aspx"},
        {"LoginCheckAddress", site::LoginCheckAddress(86400),
         "http://" + site + "/api/Pacecam_117627_client_2.4.aspx?r=86400"},
        {"BroadcastAddress", site::BroadcastAddress(86400),
         "http://" + trade + "/api/zjbb.aspx?lottype=xysc?r=86400"},
    };
    for (const AddressCase &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(SiteEndpoints, HostsAreBareNamesAndTheWebsiteSharesOneParentDomain)
{
    for (const QString &host : {site::SiteHost(), site::UserCenterHost(), site::TradeHost(), site::VideoHost()}) {
        EXPECT_FALSE(host.isEmpty());
        EXPECT_FALSE(host.contains(QLatin1Char('/')) || host.contains(QLatin1Char(':'))) << host.toStdString();
    }
    // Drops the first label of a host: "a.b.c" gives "b.c". The video host is not compared, so it
    // may lie in another domain.
    const auto parent = [](const QString &host) { return host.section(QLatin1Char('.'), 1); };
    EXPECT_EQ(parent(site::SiteHost()), parent(site::UserCenterHost()));
    EXPECT_EQ(parent(site::SiteHost()), parent(site::TradeHost()));
}

struct SecondsCase
{
    QDateTime wallClock;
    qint64 expected;
};

TEST(LocalUnixSeconds, CountsWallClockSecondsRoundingHalvesToEven)
{
    const QDate epoch(1970, 1, 1);
    const QDate drawDay(2026, 12, 15);
    // 2026-12-15 is day 20802 after the epoch, so its midnight is 20802 * 86400 = 1797292800, and
    // 08:00 adds 28800 to that.
    const SecondsCase cases[] = {
        {QDateTime(epoch, QTime(0, 0, 5, 400)), 5},
        {QDateTime(epoch, QTime(0, 0, 5, 600)), 6},
        // The seconds come from a count of days in floating point, as the site's own clients count
        // them: a half second of the wall clock is exactly half only where that count leaves it so.
        // Here it is, and goes to the even second, down as well as up.
        {QDateTime(drawDay, QTime(0, 0, 4, 500)), 1797292804},
        {QDateTime(drawDay, QTime(0, 0, 1, 500)), 1797292802},
        // Here the count lands a little above the half, and rounds up even to an odd second.
        {QDateTime(epoch, QTime(0, 0, 4, 500)), 5},
        {QDateTime(epoch, QTime(0, 0, 5, 500)), 6},
        {QDateTime(QDate(1970, 1, 2), QTime(0, 0)), 86400},
        {QDateTime(epoch, QTime(0, 0)), 0},
        {QDateTime(QDate(2026, 12, 15), QTime(8, 0)), 1797321600},
        // Before 1970 the count is negative.
        {QDateTime(QDate(1969, 12, 31), QTime(0, 0)), -86400},
    };
    for (const SecondsCase &c : cases)
        EXPECT_EQ(site::LocalUnixSeconds(c.wallClock), c.expected) << c.wallClock.toString().toStdString();
}

class TimeZoneTest : public ::testing::TestWithParam<std::pair<const char *, qint64>>
{
protected:
    platform::SeamScope m_realClock;
    void SetUp() override
    {
        const char *previous = std::getenv("TZ");
        // A TZ that is unset and one that is empty are kept apart, so that TearDown() can put back
        // exactly what was there.
        m_hadZone = previous != nullptr;
        if (m_hadZone)
            m_previousZone = previous;
        // Empties the clock seam, so that LocalUnixSeconds() without an argument follows the
        // system clock the test compares it with.
        m_realClock.seams().clock = {};
    }
    void TearDown() override
    {
        if (m_hadZone)
            qputenv("TZ", m_previousZone);
        else
            qunsetenv("TZ");
        // The C library keeps the zone it last read, so it has to read the restored value before
        // later tests run.
        tzset();
    }

private:
    bool m_hadZone = false;
    QByteArray m_previousZone;
};

TEST_P(TimeZoneTest, ExceedsUnixTimeByTheLocalOffset)
{
    const auto [zone, offsetSeconds] = GetParam();
    qputenv("TZ", zone);
    tzset();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const qint64 local = site::LocalUnixSeconds();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // LocalUnixSeconds() rounds while currentSecsSinceEpoch() cuts off: at 10.6 seconds they give
    // 11 and 10. A second on either side allows for that.
    EXPECT_GE(local - offsetSeconds, before - 1);
    EXPECT_LE(local - offsetSeconds, after + 1);
}

// POSIX zone strings count hours west of UTC as positive, so "CST-8" lies eight hours east and its
// local count is 28800 ahead.
INSTANTIATE_TEST_SUITE_P(Zones, TimeZoneTest,
                         ::testing::Values(std::pair<const char *, qint64>{"UTC0", 0},
                                           std::pair<const char *, qint64>{"CST-8", 8 * 3600}));

} // namespace
