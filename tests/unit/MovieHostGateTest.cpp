#include "flash/MovieHostGate.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using flash::MovieHostGate;

struct ReachCase
{
    const char *name;
    const char *address;
    const char *page;
    bool reached;
};

class MovieHostGateTest : public ::testing::TestWithParam<ReachCase>
{
};

// A movie reaches only the web, and this computer or its private network only from a page that is
// itself there.
TEST_P(MovieHostGateTest, ReachesOnlyTheWebFromAPageOnTheWeb)
{
    EXPECT_EQ(MovieHostGate::mayReach(QUrl(QLatin1String(GetParam().address)), QLatin1String(GetParam().page)), GetParam().reached);
}

const char *const Web = "http://trade.tessaro.example";

const ReachCase reaches[] = {
    {"AnotherHost", "http://cdn.example/movie.swf", Web, true},
    {"AnotherHostOverHttps", "https://cdn.example/data.txt", Web, true},
    {"PublicAddress", "http://93.184.216.34/data.txt", Web, true},
    {"FileAddress", "file:///etc/passwd", Web, false},
    {"FtpAddress", "ftp://cdn.example/movie.swf", Web, false},
    {"Localhost", "http://localhost:8080/", Web, false},
    {"SubdomainOfLocalhost", "http://admin.localhost/", Web, false},
    {"Loopback", "http://127.0.0.1/", Web, false},
    {"LoopbackElsewhereInItsBlock", "http://127.8.9.10/", Web, false},
    {"NoAddressAtAll", "http://0.0.0.0/", Web, false},
    {"PrivateTen", "http://10.1.2.3/", Web, false},
    {"PrivateOneSevenTwo", "http://172.20.0.1/", Web, false},
    {"JustPastPrivateOneSevenTwo", "http://172.32.0.1/", Web, true},
    {"PrivateOneNineTwo", "http://192.168.1.1/router", Web, false},
    {"LinkLocal", "http://169.254.169.254/latest/meta-data", Web, false},
    {"SharedAddressSpace", "http://100.64.0.1/", Web, false},
    {"IPv6Loopback", "http://[::1]/", Web, false},
    {"IPv6UniqueLocal", "http://[fd12:3456::1]/", Web, false},
    {"IPv6LinkLocal", "http://[fe80::1]/", Web, false},
    {"IPv4MappedLoopback", "http://[::ffff:127.0.0.1]/", Web, false},
    {"IPv6Public", "http://[2001:db8::1]/", Web, true},
    {"FromAPageOnThisComputer", "http://127.0.0.1:8080/data.txt", "http://localhost:8000", true},
    {"FromAPageOnThePrivateNetwork", "http://10.0.0.5/data.txt", "http://10.0.0.4", true},
};

INSTANTIATE_TEST_SUITE_P(Addresses, MovieHostGateTest, ::testing::ValuesIn(reaches),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A host name is refused when any of its addresses is one of this computer or a private network.
TEST(MovieHostGateResolvedTest, NameThatResolvesToAPrivateAddressIsRefused)
{
    const auto addresses = [](std::initializer_list<const char *> texts) {
        QList<QHostAddress> list;
        for (const char *text : texts)
            list.append(QHostAddress(QLatin1String(text)));
        return list;
    };
    EXPECT_FALSE(MovieHostGate::resolvesToLocalHost(addresses({"93.184.216.34", "2606:2800:220:1::1"})));
    EXPECT_TRUE(MovieHostGate::resolvesToLocalHost(addresses({"127.0.0.1"})));
    EXPECT_TRUE(MovieHostGate::resolvesToLocalHost(addresses({"93.184.216.34", "10.0.0.7"})));
    EXPECT_TRUE(MovieHostGate::resolvesToLocalHost(addresses({"::ffff:192.168.0.1"})));
    EXPECT_FALSE(MovieHostGate::resolvesToLocalHost({}));
}

} // namespace
