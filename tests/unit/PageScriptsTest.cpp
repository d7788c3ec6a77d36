#include "tests/support/QStringPrinter.h"

#include "browser/PageScripts.h"
#include "browser/ScriptReports.h"

#include <QList>
#include <QRegularExpression>
#include <QWebEngineScript>

#include <gtest/gtest.h>

namespace {

using browser::PageScripts;
using browser::ScriptReports;

const ScriptReports::Kind allKinds[] = {ScriptReports::FrameComplete, ScriptReports::OtherApplicationLinkClicked,
                                        ScriptReports::MovieLineOpened};

// What every report starts with: the run's secret, before the kind's name.
QString secretPrefix()
{
    const QString leadIn = ScriptReports::leadIn(ScriptReports::FrameComplete);
    return leadIn.left(leadIn.lastIndexOf(QLatin1Char(':'), leadIn.size() - 2) + 1);
}

TEST(ScriptReportsTest, EachKindIsReadBackWithItsDetailWhole)
{
    const QString details[] = {
        QStringLiteral("http://trade.tessaro.example:8080/frame.html?a=1:2#x"),
        QStringLiteral(R"({"op":"start","id":3,"url":"http://other.example/data"})"),
        QString(),
    };
    for (ScriptReports::Kind kind : allKinds) {
        for (const QString &detail : details) {
            SCOPED_TRACE(ScriptReports::leadIn(kind).toStdString() + detail.toStdString());
            const ScriptReports::Report report = ScriptReports::reportIn(ScriptReports::leadIn(kind) + detail);
            EXPECT_EQ(report.kind, kind);
            EXPECT_EQ(report.detail, detail);
        }
    }
}

struct NotAReportCase
{
    const char *name;
    QString message;
};

class NotAReportTest : public ::testing::TestWithParam<NotAReportCase>
{
};

// A page's scripts write to the same console; whatever they write without the run's secret, or under
// it but not as one of the viewer's own scripts would, is no report.
TEST_P(NotAReportTest, IsLeftToTheConsole)
{
    EXPECT_EQ(ScriptReports::reportIn(GetParam().message).kind, ScriptReports::NoReport);
}

QString frameCompleteUnder(const QString &prefix)
{
    return prefix + QStringLiteral("frame-complete:http://trade.tessaro.example/forged");
}

const NotAReportCase notReports[] = {
    {"PlainMessage", QStringLiteral("frame-complete:http://trade.tessaro.example/")},
    {"GuessedSecret", frameCompleteUnder(QStringLiteral("xysc-report:xysc-00000000000000000000000000000000:"))},
    {"NoSecret", frameCompleteUnder(QStringLiteral("xysc-report::"))},
    {"SecretCutShort", frameCompleteUnder(secretPrefix().chopped(2) + QLatin1Char(':'))},
    {"ReportNotAtTheStart", QLatin1Char(' ') + frameCompleteUnder(secretPrefix())},
    {"UnknownKind", secretPrefix() + QStringLiteral("page-complete:http://trade.tessaro.example/")},
    {"KindInAnotherCase", secretPrefix() + QStringLiteral("FRAME-COMPLETE:http://trade.tessaro.example/")},
    {"KindWithoutItsColon", secretPrefix() + QStringLiteral("frame-complete")},
    {"SecretAlone", secretPrefix()},
};

INSTANTIATE_TEST_SUITE_P(Messages, NotAReportTest, ::testing::ValuesIn(notReports),
                         [](const auto &info) { return std::string(info.param.name); });

struct ScriptCase
{
    const char *name;
    QString (*source)();
    QList<ScriptReports::Kind> reports; // the kinds of report it writes
    bool inPagesWorld;
};

class PageScriptTest : public ::testing::TestWithParam<ScriptCase>
{
};

// Each script is filled in with all it needs, and writes the reports the viewer reads, each led by the
// run's secret; a script that runs in the page's own world holds no trace of the secret.
TEST_P(PageScriptTest, IsFilledInAndReportsWhatTheViewerReads)
{
    const ScriptCase &script = GetParam();
    const QString source = script.source();
    const QRegularExpressionMatch unfilled = QRegularExpression(QStringLiteral("%[0-9]")).match(source);
    EXPECT_FALSE(unfilled.hasMatch()) << "left unfilled: " << unfilled.captured().toStdString();
    QList<ScriptReports::Kind> written;
    for (ScriptReports::Kind kind : allKinds) {
        if (source.contains(ScriptReports::leadIn(kind)))
            written.append(kind);
    }
    EXPECT_EQ(written, script.reports);
    if (script.inPagesWorld)
        EXPECT_FALSE(source.contains(secretPrefix().section(QLatin1Char(':'), 1, 1)));
}

const ScriptCase scripts[] = {
    {"FrameScript", [] { return PageScripts::frameScript().sourceCode(); },
     {ScriptReports::FrameComplete, ScriptReports::OtherApplicationLinkClicked, ScriptReports::MovieLineOpened},
     false},
    {"FlashPlugin", [] { return PageScripts::flashPluginScript().sourceCode(); }, {}, true},
    {"DomBridge", PageScripts::domBridge, {}, false},
};

INSTANTIATE_TEST_SUITE_P(Scripts, PageScriptTest, ::testing::ValuesIn(scripts),
                         [](const auto &info) { return std::string(info.param.name); });

// The frame script carries the run's secret: it must run where the pages' own scripts cannot reach it,
// and in every frame, since sub-frames report their completion.
TEST(FrameScriptTest, RunsInEveryFrameOutOfThePagesReach)
{
    const QWebEngineScript script = PageScripts::frameScript();
    EXPECT_EQ(script.worldId(), quint32(QWebEngineScript::ApplicationWorld));
    EXPECT_TRUE(script.runsOnSubFrames());
}

} // namespace
