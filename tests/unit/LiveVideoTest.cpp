#include "tests/support/OperationLog.h"
#include "tests/unit/FormFixture.h"

#include "FormMain/PlayerMarkup.h"
#include "browser/DomError.h"
#include "browser/DomWriteBatch.h"
#include "tests/support/AwaitTask.h"
#include "site/LocalUnixSeconds.h"
#include "site/SiteEndpoints.h"

namespace {

struct Panels
{
    bool notice;
    bool overlay;
    bool strip;
    bool operator==(const Panels &other) const = default;
};

std::ostream &operator<<(std::ostream &out, const Panels &p)
{
    return out << "{notice " << p.notice << ", overlay " << p.overlay << ", strip " << p.strip << "}";
}

class LiveVideoTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        seams().cacheRemoval = [](const QString &url) { OperationLog::add(QStringLiteral("Cache.remove ") + url); };
        showForm();
    }

    void setPanels(const Panels &p)
    {
        form->pnlLoginNotice->setVisible(p.notice);
        form->pnlLoading->setVisible(p.overlay);
        form->pnlBreakReload->setVisible(p.strip);
    }
    Panels panels() const
    {
        return {!form->pnlLoginNotice->isHidden(), !form->pnlLoading->isHidden(), !form->pnlBreakReload->isHidden()};
    }
    void complete(const QString &url)
    {
        engine(form->WbVideo)->raiseDocumentComplete(url);
        settle();
    }
    void setBody(const QString &html) { engine(form->WbVideo)->document.insert(QStringLiteral("document.body.innerhtml"), html); }
    QStringList writes() const { return OperationLog::matching(QStringLiteral("WbVideo.write ")); }
};

struct CompletionCase
{
    const char *name;
    QString address;
    QString body;
    Panels before;
    Panels after;
    bool authorizedAfter;
    bool videoPageLoaded;
};

TEST_F(LiveVideoTest, CompletedAddressDecidesThePanels)
{
    const QString check = site::LoginCheckUrl() + QStringLiteral("?r=1797321600");
    const Panels notice{true, false, false};
    const Panels noticeAndStrip{true, false, true};
    const Panels overlay{false, true, false};
    const Panels player{false, false, true};
    const CompletionCase cases[] = {
        {"login page", site::LoginPageUrl(), {}, noticeAndStrip, notice, false, false},
        {"login page carrying the check address", site::LoginPageUrl() + QStringLiteral("?ReturnUrl=") + check, {},
         player, {false, false, false}, false, false},
        {"check passes", check, QStringLiteral("<p>ok</p>result=true<br>"), notice, overlay, true, true},
        {"pass text inside longer text", check, QStringLiteral("xresult=truex"), notice, overlay, true, true},
        {"check fails", check, QStringLiteral("result=false"), noticeAndStrip, notice, false, false},
        {"pass text in other case", check, QStringLiteral("Result=True"), notice, notice, false, false},
        {"pass text with spaces", check, QStringLiteral("result = true"), notice, notice, false, false},
        {"check address without a number", site::LoginCheckUrl(), QStringLiteral("result=true"), notice, overlay, true, true},
        {"check and video page in one address", check + QStringLiteral("&next=") + site::VideoPageUrl(),
         QStringLiteral("result=false"), overlay, overlay, false, false},
        {"video page", site::VideoPageUrl(), {}, overlay, player, false, false},
        {"video page with other letter case", site::VideoPageUrl().replace(QStringLiteral("1.html"), QStringLiteral("1.HTML")),
         {}, overlay, {true, true, false}, false, false},
        {"empty address", QString(), {}, {false, false, true}, notice, false, false},
        {"other address while the overlay shows", QStringLiteral("http://") + site::VideoHost() + QStringLiteral("/ad/banner.html"),
         {}, overlay, {true, true, false}, false, false},
    };
    for (const CompletionCase &c : cases) {
        SCOPED_TRACE(c.name);
        OperationLog::clear();
        VideoAuthorized = false;
        setPanels(c.before);
        setBody(c.body);
        complete(c.address);
        EXPECT_EQ(panels(), c.after);
        EXPECT_EQ(VideoAuthorized, c.authorizedAfter);
        EXPECT_EQ(navigationsOf(form->WbVideo), c.videoPageLoaded ? QStringList{site::VideoPageUrl()} : QStringList{});
        EXPECT_TRUE(messageBoxes.empty());
    }
}

TEST_F(LiveVideoTest, FailedCheckNeverClearsAnEarlierPass)
{
    VideoAuthorized = true;
    setBody(QStringLiteral("result=false"));
    complete(site::LoginCheckUrl());
    EXPECT_TRUE(VideoAuthorized);
}

TEST_F(LiveVideoTest, PlayerMovieLeavesTheCacheBeforeTheVideoPageLoads)
{
    setBody(QStringLiteral("result=true"));
    complete(site::LoginCheckUrl() + QStringLiteral("?r=5"));
    const QStringList log = OperationLog::entries();
    const auto removal = log.indexOf(QStringLiteral("Cache.remove ") + site::PlayerMovieUrl());
    const auto navigation = log.indexOf(QStringLiteral("WbVideo.Navigate ") + site::VideoPageUrl());
    ASSERT_GE(removal, 0);
    EXPECT_LT(removal, navigation);
}

TEST(PlayerMarkup, IsTheVideoHostsPlayerLineForTheSize)
{
    const QString movie = site::PlayerMovieUrl();
    EXPECT_EQ(PlayerMarkup(1008, 628),
              QStringLiteral("<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" width=\"1008\" height=\"628\" "
                             "id=\"player1\" name=\"player1\"><param name=\"movie\" value=\"")
                  + movie
                  + QStringLiteral("\"><param name=\"allowfullscreen\" value=\"true\"><param name=\"allowscriptaccess\" "
                                   "value=\"always\"><param name=\"wmode\" value=\"opaque\"><embed id=\"player1\" "
                                   "name=\"player1\" wmode=\"opaque\" src=\"")
                  + movie
                  + QStringLiteral("\" width=\"1008\" height=\"628\" allowscriptaccess=\"always\" allowfullscreen=\"true\">"
                                   "</object>"));
    EXPECT_TRUE(PlayerMarkup(792, -1).contains(QStringLiteral("width=\"792\" height=\"-1\" id=")));
}

TEST_F(LiveVideoTest, VideoPageIsRewrittenInOneBatchAtTheBrowsersSize)
{
    setPanels({false, true, false});
    complete(site::VideoPageUrl());
    const QString markup = PlayerMarkup(form->WbVideo->width(), form->WbVideo->height());
    EXPECT_EQ(OperationLog::matching(QStringLiteral("WbVideo.writeMembers ")),
              QStringList{QStringLiteral("WbVideo.writeMembers 6")})
        << "one round trip to the page";
    EXPECT_EQ(writes(), QStringList({
                            QStringLiteral("WbVideo.write Document.body.bgcolor=#000000"),
                            QStringLiteral("WbVideo.write Document.Body.Scroll=no"),
                            QStringLiteral("WbVideo.write Document.Body.style.border=none"),
                            QStringLiteral("WbVideo.write Document.Body.Style.margin=0px"),
                            QStringLiteral("WbVideo.write Document.Body.innerHTML="),
                            QStringLiteral("WbVideo.write Document.Body.innerHTML=") + markup,
                        }));
    EXPECT_EQ(panels(), (Panels{false, false, true}));
}

TEST_F(LiveVideoTest, NarrowedWindowGivesANarrowerPlayer)
{
    form.reset();
    screenWidth = 800;
    form = std::make_unique<TfrmMain>();
    showForm();
    complete(site::VideoPageUrl());
    const int width = form->WbVideo->width();
    EXPECT_LT(width, 800);
    EXPECT_EQ(writes().last(), QStringLiteral("WbVideo.write Document.Body.innerHTML=")
                                   + PlayerMarkup(width, form->WbVideo->height()));
}

struct FailingStepCase
{
    const char *name;
    QString address;
    QString unreachablePath;
    // Writes tried, the failing one included.
    int writesAttempted;
};

TEST_F(LiveVideoTest, FailingDocumentStepEndsTheHandlerWithTheErrorBox)
{
    const FailingStepCase cases[] = {
        {"check answer without a body", site::LoginCheckUrl(), QStringLiteral("document.body"), 0},
        {"video page without a body", site::VideoPageUrl(), QStringLiteral("document.body"), 1},
        {"video page whose body has no style", site::VideoPageUrl(), QStringLiteral("document.body.style"), 3},
    };
    for (const FailingStepCase &c : cases) {
        SCOPED_TRACE(c.name);
        OperationLog::clear();
        messageBoxes.clear();
        VideoAuthorized = false;
        const Panels before{false, true, true};
        setPanels(before);
        setBody(QStringLiteral("result=true"));
        engine(form->WbVideo)->unreachable = {c.unreachablePath};

        complete(c.address);

        ASSERT_EQ(messageBoxes.size(), 1u);
        EXPECT_EQ(messageBoxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(messageBoxes[0].text.contains(QStringLiteral("Document"))) << messageBoxes[0].text.toStdString();
        // The strip was hidden before the failing step; nothing after it happened.
        EXPECT_EQ(panels(), (Panels{false, true, false}));
        EXPECT_FALSE(VideoAuthorized);
        EXPECT_TRUE(navigationsOf(form->WbVideo).isEmpty());
        EXPECT_EQ(writes().size(), c.writesAttempted);
        engine(form->WbVideo)->unreachable.clear();
    }
}

TEST_F(LiveVideoTest, EachOfTheThreeButtonsRestartsTheChainAndChangesNoPanel)
{
    for (QPushButton *button : {form->btn1, form->btnLoadVideo, form->btn3}) {
        SCOPED_TRACE(button->objectName().toStdString());
        OperationLog::clear();
        const Panels before = panels();
        clock = clock.addSecs(1);
        button->click();
        EXPECT_EQ(navigationsOf(form->WbVideo), QStringList{site::LoginCheckAddress(site::LocalUnixSeconds(clock))});
        EXPECT_EQ(panels(), before);
    }
}

// A batch is carried out in one page: a write meant for another browser is refused when it is set,
// rather than landing in the first browser's document.
TEST_F(LiveVideoTest, BatchRefusesAWriteForAnotherBrowser)
{
    browser::DomWriteBatch batch;
    batch.set(form->WbVideo->OleObject()["Document"], QStringLiteral("title"), QStringLiteral("live"));
    EXPECT_THROW(batch.set(form->WbBetPage->OleObject()["Document"], QStringLiteral("title"), QStringLiteral("betting")),
                 browser::DomError);
    awaitTask(batch.run());
    EXPECT_EQ(OperationLog::matching(QStringLiteral("WbVideo.write ")), QStringList{QStringLiteral("WbVideo.write Document.title=live")});
    EXPECT_TRUE(OperationLog::matching(QStringLiteral("WbBetPage.write")).isEmpty());
}

} // namespace
