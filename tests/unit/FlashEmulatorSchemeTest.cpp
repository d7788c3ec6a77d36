/*
 * Checks how the Flash emulator's player pages are addressed, served and configured, and who may
 * talk over a movie's line. Each embedding origin is turned into a player host; playerAddress and
 * callsAddress build addresses on that host, and the tests feed those to resourceFor, partOf and
 * endOf. Much of the checking runs from tables, one row a case. The strings at namespace scope
 * must be defined before the tables that use them, because they are initialised from top to
 * bottom. The renewal tests share the process environment, so they clear the variables they set.
 */
#include "tests/support/QStringPrinter.h"

#include "flash/FlashEmulatorFiles.h"
#include "flash/FlashEmulatorScheme.h"
#include "flash/MovieScriptAccess.h"
#include "flash/PlayerSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using flash::FlashEmulatorFiles;
using flash::FlashEmulatorScheme;

QString playerAddress(const QString &embeddingOrigin, const QString &path)
{
    return QStringLiteral("xysc-flash://") + FlashEmulatorScheme::playerHostFor(embeddingOrigin) + path;
}

TEST(FlashEmulatorSchemeTest, EachEmbeddingOriginHasAPlayerHostOfItsOwn)
{
    const QString site = QStringLiteral("http://live.pacecam.example");
    // The host is the origin's bytes in hexadecimal, cut by dots into labels, so taking the dots
    // out and decoding gives the origin back: "http" is written 68747470.
    const QString digits = FlashEmulatorScheme::playerHostFor(site).remove(QLatin1Char('.'));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromHex(digits.toLatin1())), site) << "read back as it was";
    // The port and the scheme belong to an origin, so a difference in either one must lead to
    // another host; otherwise two origins would share one player origin.
    EXPECT_NE(FlashEmulatorScheme::playerHostFor(site), FlashEmulatorScheme::playerHostFor(site + QStringLiteral(":8080")));
    EXPECT_NE(FlashEmulatorScheme::playerHostFor(site), FlashEmulatorScheme::playerHostFor(QStringLiteral("https://live.pacecam.example")));

    // A long origin is split into labels a host may hold, and the engine keeps the address as it is.
    const QString longOrigin = QStringLiteral("http://") + QString(120, QLatin1Char('a')) + QStringLiteral(".example");
    // This origin has 7 + 120 + 8 = 135 characters, which makes 270 digits. One DNS label may hold
    // 63 characters, so the digits cannot stay in a single label.
    const QString longHost = FlashEmulatorScheme::playerHostFor(longOrigin);
    for (const QString &label : longHost.split(QLatin1Char('.')))
        EXPECT_LE(label.size(), FlashEmulatorScheme::PlayerHostLabelLength);
    EXPECT_TRUE(FlashEmulatorScheme::isPlayerHost(longHost));
    // QUrl lower-cases a host when it parses an address, so this also checks that digits such as
    // the a in 3a, the colon, are written in lower case.
    EXPECT_EQ(QUrl(QStringLiteral("xysc-flash://") + longHost + QStringLiteral("/player.html")).host(), longHost);
}

struct AddressCase
{
    const char *name;
    QString address;
    QString resource; // empty: not served
};

class FlashEmulatorFilesTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(FlashEmulatorFilesTest, ServesOnlyTheEmulatorsOwnFiles)
{
    EXPECT_EQ(FlashEmulatorFiles::resourceFor(QUrl(GetParam().address)), GetParam().resource);
}

const QString Site = QStringLiteral("http://trade.tessaro.example");

// The first two rows are served: the path is put behind :/flash-emulator as it stands. The rest
// must give no resource. Three digits such as abc cannot be whole bytes, since each byte takes
// two. %2E is a dot and %5C a backslash, so those rows try to climb out of the directory in an
// encoded form.
const AddressCase addresses[] = {
    {"PlayerPage", playerAddress(Site, QStringLiteral("/player.html")), QStringLiteral(":/flash-emulator/player.html")},
    {"EmulatorModule", playerAddress(Site, QStringLiteral("/ruffle/ruffle.js")), QStringLiteral(":/flash-emulator/ruffle/ruffle.js")},
    {"OldSharedHost", QStringLiteral("xysc-flash://player/player.html"), QString()},
    {"HostNotHexadecimal", QStringLiteral("xysc-flash://evil.example/player.html"), QString()},
    {"HostOfAnOddNumberOfDigits", QStringLiteral("xysc-flash://abc/player.html"), QString()},
    {"DotSegments", playerAddress(Site, QStringLiteral("/ruffle/../player.html")), QString()},
    {"EncodedDotSegments", playerAddress(Site, QStringLiteral("/ruffle/%2E%2E/player.html")), QString()},
    {"EncodedBackslashes", playerAddress(Site, QStringLiteral("/ruffle%5C..%5C..%5Cplayer.html")), QString()},
    {"DoubledSlash", playerAddress(Site, QStringLiteral("//player.html")), QString()},
    {"UnknownType", playerAddress(Site, QStringLiteral("/ruffle/package.json")), QString()},
    {"NoPath", playerAddress(Site, QString()), QString()},
};

INSTANTIATE_TEST_SUITE_P(Addresses, FlashEmulatorFilesTest, ::testing::ValuesIn(addresses),
                         [](const auto &info) { return std::string(info.param.name); });

// Each file the player page names, the H.264 decoder's included, is there under the name it is asked by
// (but for its settings and its own script, which the program makes).
TEST(FlashEmulatorFilesResourcesTest, ThePlayerPageAndItsScriptsAreThere)
{
    FlashEmulatorFiles files; // makes the emulator's resources known
    for (const char *path : {"/player.html", "/h264-decoder.js", "/tinyh264/tinyh264.js", "/ruffle/ruffle.js",
                             "/ruffle/emulator-module.js"}) {
        const QString resource = FlashEmulatorFiles::resourceFor(QUrl(playerAddress(Site, QLatin1String(path))));
        // A refused path gives an empty resource name, and no file exists under that, so this
        // fails both for a refusal and for a resource that is absent.
        EXPECT_TRUE(QFile::exists(resource)) << path;
    }
}

struct PartCase
{
    const char *name;
    const char *query;
    qint64 from;
    qint64 length; // -1: not valid
};

class FlashEmulatorFilePartTest : public ::testing::TestWithParam<PartCase>
{
};

// A file of 1000 bytes, as a player page asks for the emulator's module: whole, or in parts.
TEST_P(FlashEmulatorFilePartTest, AnAddressAsksForAllOfAFileOrOneOfItsParts)
{
    QUrl url(playerAddress(Site, QStringLiteral("/ruffle/module.wasm")));
    url.setQuery(QLatin1String(GetParam().query));
    const FlashEmulatorFiles::Part part = FlashEmulatorFiles::partOf(url, 1000);
    // A negative length in the row stands for a refused query; the row's from is not looked at
    // then.
    ASSERT_EQ(part.valid, GetParam().length >= 0);
    if (part.valid) {
        EXPECT_EQ(part.from, GetParam().from);
        EXPECT_EQ(part.length, GetParam().length);
    }
}

// The numbers are for the 1000 bytes the test passes. Part 0 of 8 is 1000 / 8 = 125 bytes. Part 2
// of 3 starts at 666, two thirds of 1000 rounded down, and takes the 334 bytes left. Parts count
// from 0, so part 8 of 8 is already past the end. A part without a count is refused, not read as
// the whole file.
const PartCase parts[] = {
    {"All", "", 0, 1000},
    {"First", "part=0&of=8", 0, 125},
    {"UnevenLast", "part=2&of=3", 666, 334},
    {"OneOfOne", "part=0&of=1", 0, 1000},
    {"PastTheLast", "part=8&of=8", 0, -1},
    {"NegativePart", "part=-1&of=8", 0, -1},
    {"NoParts", "part=0&of=0", 0, -1},
    {"TooManyParts", "part=0&of=65", 0, -1},
    {"NotANumber", "part=one&of=8", 0, -1},
    {"PartWithoutCount", "part=0", 0, -1},
};

INSTANTIATE_TEST_SUITE_P(Parts, FlashEmulatorFilePartTest, ::testing::ValuesIn(parts),
                         [](const auto &info) { return std::string(info.param.name); });

// However a file is cut, its parts join to the whole of it.
TEST(FlashEmulatorFilePartsTest, PartsJoinToTheWholeFile)
{
    // An empty file and one of 7 bytes have fewer bytes than 8 parts, so some parts are empty and
    // must still be valid. The last size divides evenly by neither 3 nor 8, so its parts cannot be
    // of one length.
    for (const qint64 size : {0LL, 7LL, 14244515LL}) {
        for (const int count : {1, 3, 8, FlashEmulatorFiles::MostParts}) {
            // Where the next part has to begin. A gap or an overlap shows as a from that differs
            // from it, and bytes missing at the end show in the comparison with size.
            qint64 next = 0;
            for (int at = 0; at < count; ++at) {
                QUrl url(playerAddress(Site, QStringLiteral("/ruffle/module.wasm")));
                url.setQuery(QStringLiteral("part=%1&of=%2").arg(at).arg(count));
                const FlashEmulatorFiles::Part part = FlashEmulatorFiles::partOf(url, size);
                ASSERT_TRUE(part.valid);
                EXPECT_EQ(part.from, next) << size << " bytes, part " << at << " of " << count;
                next = part.from + part.length;
            }
            EXPECT_EQ(next, size) << size << " bytes in " << count << " parts";
        }
    }
}

// The build names the emulator's module and the script that joins it, which the player page loads from
// its start: both are files of the emulator.
TEST(FlashEmulatorFilesResourcesTest, TheFilesTheBuildNamesForThisEngineAreThere)
{
    FlashEmulatorFiles files;
    QFile named(FlashEmulatorFiles::resourceFor(QUrl(playerAddress(Site, QStringLiteral("/ruffle/emulator-module.js")))));
    ASSERT_TRUE(named.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(named.readAll());
    for (const char *name : {"xyscEmulatorModule", "xyscEmulatorCore"}) {
        // The pattern takes one file name directly under ruffle/, in lower-case letters, digits
        // and dots. The captured text has no leading slash, so one is put in front to make it a
        // path.
        const QRegularExpressionMatch given =
            QRegularExpression(QStringLiteral("var %1 = '(ruffle/[0-9a-z.]+)';").arg(QLatin1String(name))).match(script);
        ASSERT_TRUE(given.hasMatch()) << name << " is not named: " << script.toStdString();
        EXPECT_TRUE(QFile::exists(FlashEmulatorFiles::resourceFor(QUrl(playerAddress(Site, QLatin1Char('/') + given.captured(1))))))
            << given.captured(1).toStdString();
    }
}

struct RenewalSettingCase
{
    const char *name;
    const char *variable;
    const char *given; // the setting's value, or nullptr for none
    int (*read)();
    int expected;
};

class PlayerRenewalSettingTest : public ::testing::TestWithParam<RenewalSettingCase>
{
protected:
    // The environment belongs to the process, so a value left behind would reach the tests that
    // run after this one.
    void TearDown() override { qunsetenv(GetParam().variable); }
};

// Each setting of the renewal is the environment's value, or its default where that is not a whole
// number it takes.
TEST_P(PlayerRenewalSettingTest, TheSettingOrItsDefault)
{
    // A row without a value has to unset the variable, as it may have been set before the tests
    // were started.
    if (GetParam().given)
        qputenv(GetParam().variable, GetParam().given);
    else
        qunsetenv(GetParam().variable);
    EXPECT_EQ(GetParam().read(), GetParam().expected);
}

constexpr const char *Megabytes = "XYSC_PLAYER_RENEWAL_MB";
constexpr const char *Timeout = "XYSC_PLAYER_RENEWAL_TIMEOUT_S";
constexpr const char *Retry = "XYSC_PLAYER_RENEWAL_RETRY_S";
using flash::PlayerSettings;

// Zero is a value for the megabytes but gives the default for the timeout and the retry. The text
// must be a number as a whole: "64; alert(1)" gives the default and not 64. This matters because
// the megabytes and the retry are written into a script.
const RenewalSettingCase renewalSettings[] = {
    {"NotSet", Megabytes, nullptr, PlayerSettings::renewalMegabytes, PlayerSettings::DefaultRenewalMegabytes},
    {"Given", Megabytes, "64", PlayerSettings::renewalMegabytes, 64},
    {"Never", Megabytes, "0", PlayerSettings::renewalMegabytes, 0},
    {"NotANumber", Megabytes, "a lot", PlayerSettings::renewalMegabytes, PlayerSettings::DefaultRenewalMegabytes},
    {"Negative", Megabytes, "-5", PlayerSettings::renewalMegabytes, PlayerSettings::DefaultRenewalMegabytes},
    {"NotAWholeNumber", Megabytes, "64; alert(1)", PlayerSettings::renewalMegabytes, PlayerSettings::DefaultRenewalMegabytes},
    {"TimeoutNotSet", Timeout, nullptr, PlayerSettings::renewalTimeoutSeconds, PlayerSettings::DefaultRenewalTimeoutSeconds},
    {"TimeoutGiven", Timeout, "5", PlayerSettings::renewalTimeoutSeconds, 5},
    {"TimeoutNone", Timeout, "0", PlayerSettings::renewalTimeoutSeconds, PlayerSettings::DefaultRenewalTimeoutSeconds},
    {"TimeoutNotAWholeNumber", Timeout, "5'); alert(1); ('", PlayerSettings::renewalTimeoutSeconds,
     PlayerSettings::DefaultRenewalTimeoutSeconds},
    {"RetryNotSet", Retry, nullptr, PlayerSettings::renewalRetrySeconds, PlayerSettings::DefaultRenewalRetrySeconds},
    {"RetryGiven", Retry, "10", PlayerSettings::renewalRetrySeconds, 10},
    {"RetryNone", Retry, "0", PlayerSettings::renewalRetrySeconds, PlayerSettings::DefaultRenewalRetrySeconds},
    {"RetryNotANumber", Retry, "soon", PlayerSettings::renewalRetrySeconds, PlayerSettings::DefaultRenewalRetrySeconds},
};

INSTANTIATE_TEST_SUITE_P(Settings, PlayerRenewalSettingTest, ::testing::ValuesIn(renewalSettings),
                         [](const auto &info) { return std::string(info.param.name); });

// The player page is told when to be renewed, and when to ask again, in a script of its own.
TEST(PlayerSettingsScriptTest, ThePlayerPageIsToldItsSettings)
{
    qputenv(Megabytes, "64");
    qputenv(Retry, "10");
    const auto unset = qScopeGuard([] {
        qunsetenv(Megabytes);
        qunsetenv(Retry);
    });
    EXPECT_EQ(PlayerSettings::script(), "var xyscPlayerRenewalMegabytes = 64;\nvar xyscPlayerRenewalRetrySeconds = 10;\n");
}

} // namespace

using End = flash::MovieScriptAccess::End;

struct QuestionCase
{
    const char *name;
    QString question;
    QString initiator;
    End end;
};

class MovieScriptAccessTest : public ::testing::TestWithParam<QuestionCase>
{
};

// A request over a movie's line is taken only from its two ends, the page's own player and the page
// itself, put to that player's host on the calls scheme.
TEST_P(MovieScriptAccessTest, TakesRequestsOnlyFromTheLinesTwoEnds)
{
    EXPECT_EQ(flash::MovieScriptAccess::endOf(Site, QUrl(GetParam().question), QUrl(GetParam().initiator)), GetParam().end);
}

QString callsAddress(const QString &embeddingOrigin, const QString &path)
{
    return QStringLiteral("xysc-calls://") + FlashEmulatorScheme::playerHostFor(embeddingOrigin) + path;
}
const QString OtherSite = QStringLiteral("http://elsewhere.example");
const QString Question = callsAddress(Site, QStringLiteral("/call?token=t"));
const QString Player = playerAddress(Site, QString());

// The initiator is compared as a whole origin, so a subdomain or another port of the site is a
// stranger to the line. The address counts as well: another site's player host, the files' scheme
// and plain http are each refused though the page's own player asks. An opaque origin is written
// as the word null, which must match neither end.
const QuestionCase questions[] = {
    {"FromThePagesPlayer", Question, Player, End::Movie},
    {"FromThePageItself", Question, Site, End::Page},
    {"FromThePagesSubdomain", Question, QStringLiteral("http://sub.trade.tessaro.example"), End::None},
    {"FromThePageOnAnotherPort", Question, Site + QStringLiteral(":8080"), End::None},
    {"FromAnotherSitesPlayer", Question, playerAddress(OtherSite, QString()), End::None},
    {"FromAnotherSite", Question, OtherSite, End::None},
    {"PutToAnotherSitesPlayer", callsAddress(OtherSite, QStringLiteral("/call")), Player, End::None},
    {"PutToThePlayersFiles", playerAddress(Site, QStringLiteral("/call")), Player, End::None},
    {"FromNowhere", Question, QString(), End::None},
    {"FromAnOpaqueOrigin", Question, QStringLiteral("null"), End::None},
    {"PutOverTheWeb", QStringLiteral("http://") + FlashEmulatorScheme::playerHostFor(Site) + QStringLiteral("/call"), Player, End::None},
};

INSTANTIATE_TEST_SUITE_P(Questions, MovieScriptAccessTest, ::testing::ValuesIn(questions),
                         [](const auto &info) { return std::string(info.param.name); });
