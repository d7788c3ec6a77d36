#include "tests/unit/FormFixture.h"

#include "platform/Translations.h"
#include "site/SiteEndpoints.h"

#include <QLocale>

#include <functional>
#include <ostream>
#include <tuple>

namespace {

struct LanguageCase
{
    const char *name;
    QLocale::Language language;
    QLocale::Territory territory;
    bool chinese;
};

void PrintTo(const LanguageCase &language, std::ostream *out)
{
    *out << language.name;
}

class ErrorTextsTest;

// A failure the error box reports: what the page (or the engine under it) does, then the handler that
// runs into it.
struct FailureCase
{
    const char *name;
    std::function<void(FakeBrowserEngine &video)> page;
    void (ErrorTextsTest::*handler)();
    const char *chinese;
    const char *english;
};

void PrintTo(const FailureCase &failure, std::ostream *out)
{
    *out << failure.name;
}

class ErrorTextsTest : public FormFixture, public ::testing::WithParamInterface<std::tuple<FailureCase, LanguageCase>>
{
public:
    // Reads the login check's answer: Document.Body.innerHTML.
    void readTheCheckAnswer() { engine(form->WbVideo)->raiseDocumentComplete(site::LoginCheckUrl()); }
    // Rewrites the video page into the player: its first write is Document.body.bgcolor.
    void rewriteTheVideoPage() { engine(form->WbVideo)->raiseDocumentComplete(site::VideoPageUrl()); }
    void pressWatchLive() { form->btnLoadVideo->click(); }

protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        showForm();
    }
    void TearDown() override
    {
        FormFixture::TearDown();
        platform::Translations::install(QLocale::system());
    }
};

// The viewer's own error texts follow the user's locale, as Qt's own do: Chinese under a Chinese one,
// English under any other. A page's answer is never shown, nor looked up as a text to translate.
TEST_P(ErrorTextsTest, ErrorBoxSpeaksTheUsersLanguage)
{
    const auto &[failure, language] = GetParam();
    platform::Translations::install(QLocale(language.language, language.territory));
    failure.page(*engine(form->WbVideo));

    (this->*failure.handler)();
    settle();

    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messageBoxes[0].text, QString::fromUtf8(language.chinese ? failure.chinese : failure.english));
}

const FailureCase failures[] = {
    {"PageNotRunning", [](FakeBrowserEngine &video) { video.unanswered = browser::Unanswered::NotRunning; },
     &ErrorTextsTest::readTheCheckAnswer, "无法访问 Document.Body.innerHTML：页面未在运行。",
     "Cannot reach Document.Body.innerHTML: the page is not running."},
    // The page got to the rewrite only after the handler had stopped waiting for it.
    {"NoAnswerInTime", [](FakeBrowserEngine &video) { video.scriptAnswer = QVariantMap({{"expired", true}}); },
     &ErrorTextsTest::rewriteTheVideoPage, "无法访问 Document.body.bgcolor：页面在 10 秒内没有响应。",
     "Cannot reach Document.body.bgcolor: the page did not answer within 10 seconds."},
    {"PageHasNoBody", [](FakeBrowserEngine &video) { video.unreachable = {QStringLiteral("document.body")}; },
     &ErrorTextsTest::readTheCheckAnswer, "无法访问 Document.Body.innerHTML：页面中没有 Document.Body。",
     "Cannot reach Document.Body.innerHTML: the page has no Document.Body."},
    // The third write of the rewrite failed where its path was reached up to the body: the names are
    // the viewer's own.
    {"WriteLacksAMember",
     [](FakeBrowserEngine &video) { video.scriptAnswer = QVariantMap({{"error", "noMember"}, {"reached", 2}, {"failed", 2}}); },
     &ErrorTextsTest::rewriteTheVideoPage, "无法访问 Document.Body.style.border：Document.Body 没有成员“style”。",
     "Cannot reach Document.Body.style.border: Document.Body has no member \"style\"."},
    // A reason a hostile page made up, worded as one of the viewer's own texts.
    {"ReasonMadeUpByThePage",
     [](FakeBrowserEngine &video) { video.scriptAnswer = QVariantMap({{"error", "the page is not running"}}); },
     &ErrorTextsTest::readTheCheckAnswer, "无法访问 Document.Body.innerHTML：无法识别页面的响应。",
     "Cannot reach Document.Body.innerHTML: the page gave an answer that cannot be read."},
    // A place past the end of the path the viewer sent.
    {"PlaceOffThePath",
     [](FakeBrowserEngine &video) { video.scriptAnswer = QVariantMap({{"error", "noMember"}, {"reached", 3}}); },
     &ErrorTextsTest::readTheCheckAnswer, "无法访问 Document.Body.innerHTML：无法识别页面的响应。",
     "Cannot reach Document.Body.innerHTML: the page gave an answer that cannot be read."},
    {"NotAnException", [](FakeBrowserEngine &video) { video.onNavigate = [](const QString &) { throw 42; }; },
     &ErrorTextsTest::pressWatchLive, "发生未知错误。", "An unknown error occurred."},
};

const LanguageCase languages[] = {
    {"SimplifiedChinese", QLocale::Chinese, QLocale::China, true},
    // Qt's own texts are in Traditional Chinese there; the viewer's are in Simplified Chinese, as are
    // all its others.
    {"TraditionalChinese", QLocale::Chinese, QLocale::Taiwan, true},
    {"English", QLocale::English, QLocale::UnitedStates, false},
    // Qt's own texts are in German; the viewer has no German ones.
    {"German", QLocale::German, QLocale::Germany, false},
};

INSTANTIATE_TEST_SUITE_P(Failures, ErrorTextsTest, ::testing::Combine(::testing::ValuesIn(failures), ::testing::ValuesIn(languages)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
