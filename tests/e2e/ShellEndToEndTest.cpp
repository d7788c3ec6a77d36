#include "tests/e2e/ViewerHarness.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/Waiting.h"

#include "platform/HandlerQueue.h"
#include "site/LocalUnixSeconds.h"
#include "site/SiteEndpoints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

namespace {

using ShellEndToEnd = EndToEndTest;

// Minimises and restores a window from the X server's side, as a window manager does (ICCCM 4.1.4):
// unmapped with WM_STATE Iconic, mapped again with WM_STATE Normal. The tests' X server runs no window
// manager, so nothing else would. Qt's X11 plugin has loaded libxcb; its functions are looked up
// there, the test program does not link it.
class WindowManagerStandIn
{
public:
    // RTLD_NOLOAD gives a handle only when the library is already in the process, and null
    // otherwise. A handle obtained this way still counts as a reference, which the destructor
    // gives back with dlclose.
    explicit WindowManagerStandIn(QWidget *window)
        : m_library(dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD))
        , m_window(static_cast<xcb_window_t>(window->winId()))
    {
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            m_connection = x11->connection();
        // Leaving early keeps m_wmState at XCB_ATOM_NONE, so usable() reports false and nothing is
        // looked up in a null library.
        if (!m_library || !m_connection)
            return;
        const char name[] = "WM_STATE";
        // The length excludes the terminating NUL: the array has 9 bytes, the atom's name 8. The 0
        // before it asks the server to create the atom if it does not exist yet, as may be the
        // case without a window manager.
        const xcb_intern_atom_cookie_t cookie = xcb<decltype(xcb_intern_atom)>("xcb_intern_atom")(m_connection, 0, sizeof name - 1, name);
        // The caller owns an xcb reply and must release it with free. It is null when the request
        // failed, which leaves the atom at XCB_ATOM_NONE.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb<decltype(xcb_intern_atom_reply)>("xcb_intern_atom_reply")(m_connection, cookie, nullptr), &std::free);
        m_wmState = reply ? reply->atom : XCB_ATOM_NONE;
    }
    ~WindowManagerStandIn()
    {
        if (m_library)
            dlclose(m_library);
    }
    // To be checked before minimise() or restore(): they call through the looked-up functions
    // without testing the library or the connection again.
    bool usable() const { return m_library && m_connection && m_wmState != XCB_ATOM_NONE; }

    void minimise()
    {
        xcb<decltype(xcb_unmap_window)>("xcb_unmap_window")(m_connection, m_window);
        setState(IconicState);
    }
    void restore()
    {
        xcb<decltype(xcb_map_window)>("xcb_map_window")(m_connection, m_window);
        setState(NormalState);
    }

private:
    static constexpr uint32_t NormalState = 1;
    static constexpr uint32_t IconicState = 3;

    template<typename Function>
    Function *xcb(const char *name) const
    {
        return reinterpret_cast<Function *>(dlsym(m_library, name));
    }
    void setState(uint32_t state)
    {
        // The property holds two 32-bit values, the state and the icon window, of which there is
        // none. Its type is the WM_STATE atom itself, hence m_wmState twice in the call.
        const uint32_t value[] = {state, XCB_WINDOW_NONE};
        xcb<decltype(xcb_change_property)>("xcb_change_property")(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_wmState,
                                                                    m_wmState, 32, 2, value);
        // xcb buffers requests, so this flush also sends the map or unmap request made just before
        // setState.
        xcb<decltype(xcb_flush)>("xcb_flush")(m_connection);
    }

    void *m_library;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
};

// Counts the show events a widget gets from the window system.
class SpontaneousShows : public QObject
{
public:
    explicit SpontaneousShows(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Shows caused by the program's own show() are not spontaneous and add 0; one that comes
        // from the window system adds 1.
        count += event->type() == QEvent::Show && event->spontaneous();
        // The event is only observed: returning true would keep it from the widget.
        return false;
    }
};

std::vector<std::string> urlsReceived()
{
    std::vector<std::string> urls;
    for (const auto &request : ViewerHarness::site().log().all())
        urls.push_back(request.url());
    return urls;
}

bool anyUrlMatches(const QRegularExpression &pattern)
{
    for (const std::string &url : urlsReceived()) {
        if (pattern.match(QString::fromStdString(url)).hasMatch())
            return true;
    }
    return false;
}

TEST_F(ShellEndToEnd, ShownWindowChecksTheLoginAndLoadsTheBroadcastBar)
{
    // Read before the window is shown, so that no check this window sends can carry an earlier
    // time.
    const qint64 before = site::LocalUnixSeconds();
    showForm();

    // The addresses are escaped because dots and question marks have a meaning in a pattern.
    // Anchoring both ends rejects an address with further parameters; the group captures the time
    // for the range check below.
    const QRegularExpression check(QStringLiteral("^") + QRegularExpression::escape(site::LoginCheckUrl())
                                   + QStringLiteral("\\?r=(\\d+)$"));
    const QRegularExpression broadcast(QStringLiteral("^") + QRegularExpression::escape(site::BroadcastUrl())
                                       + QStringLiteral("(\\d+)$"));
    ASSERT_TRUE(waitUntil([&] { return anyUrlMatches(check) && anyUrlMatches(broadcast); }))
        << ::testing::PrintToString(urlsReceived());

    // The check may have been sent more than once by now, so every match in the log has to lie
    // between the start of the test and the present.
    for (const std::string &url : urlsReceived()) {
        const auto match = check.match(QString::fromStdString(url));
        if (match.hasMatch()) {
            const qint64 sent = match.captured(1).toLongLong();
            EXPECT_GE(sent, before);
            EXPECT_LE(sent, site::LocalUnixSeconds());
        }
    }

    // The live browser shows the website's answer under the login notice.
    ASSERT_TRUE(waitUntil([&] {
        return form->WbVideo->LocationURL().startsWith(site::LoginCheckUrl()) && form->WbVideo->ReadyState() == 4
            && form->wbBobao->ReadyState() == 4;
    }));
    EXPECT_TRUE(bodyHtml(form->WbVideo).startsWith(QStringLiteral("result=false")));
    EXPECT_FALSE(form->pnlLoginNotice->isHidden());
    EXPECT_TRUE(bodyHtml(form->wbBobao).contains(QStringLiteral("开奖结果")));
}

TEST_F(ShellEndToEnd, ChoosingTheBettingTabLoadsTheBettingHome)
{
    showForm();
    // Shows that the single request counted at the end comes from the click and not from showing
    // the window.
    EXPECT_EQ(ViewerHarness::site().log().countFor(site::BetHomeUrl().toStdString()), 0);
    clickTab(1);
    ASSERT_TRUE(waitUntil([&] { return form->WbBetPage->ReadyState() == 4; }));
    EXPECT_EQ(form->WbBetPage->LocationURL(), site::BetHomeUrl());
    EXPECT_EQ(ViewerHarness::site().log().countFor(site::BetHomeUrl().toStdString()), 1);
    EXPECT_TRUE(bodyHtml(form->WbBetPage).contains(QStringLiteral("幸运赛车投注")));
}

TEST_F(ShellEndToEnd, OnlyBrowsersThatHaveShownAPageRunARendererProcess)
{
    showForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    ASSERT_TRUE(waitUntil([&] { return form->wbBobao->ReadyState() == 4; }));
    // A process that must not start gives no condition to wait for. This pause lets a late one
    // appear before the zero process ids are checked.
    runEventsFor(500);
    EXPECT_GT(pageOf(form->WbVideo)->renderProcessPid(), 0);
    EXPECT_GT(pageOf(form->wbBobao)->renderProcessPid(), 0);
    // The receiver is not hidden, so its missing process cannot be put down to that.
    EXPECT_FALSE(form->wbTmp->isHidden());
    EXPECT_EQ(pageOf(form->wbTmp)->renderProcessPid(), 0) << "the receiver of new windows has shown no page";
    EXPECT_EQ(pageOf(form->WbBetPage)->renderProcessPid(), 0) << "the betting tab has not been visited yet";

    clickTab(1);
    ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl()));
    EXPECT_GT(pageOf(form->WbBetPage)->renderProcessPid(), 0);
}

TEST_F(ShellEndToEnd, RestoringTheMinimisedWindowIsNoNewShowing)
{
    showForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    signIn(form->WbBetPage);
    QTest::mouseClick(form->btn1, Qt::LeftButton);
    // SetUp cleared VideoAuthorized, so a true value here was set during this test. The idle queue
    // makes sure no handler is still pending that could change it during the restore.
    ASSERT_TRUE(waitUntil([&] {
        return !form->pnlBreakReload->isHidden() && VideoAuthorized && platform::HandlerQueue::isIdle();
    })) << "the player never showed";

    WindowManagerStandIn windowManager(form.get());
    ASSERT_TRUE(windowManager.usable());
    // Installed once the window is already up, so its first showing is not counted and any count
    // above 0 belongs to the restore.
    SpontaneousShows shows(form.get());
    windowManager.minimise();
    // The program must have seen the minimised state before the next change, or there would be no
    // restore to test.
    ASSERT_TRUE(waitUntil([&] { return form->isMinimized(); })) << "the window was not minimised";
    windowManager.restore();
    // Once the window system's show has come and whatever it set off has run.
    ASSERT_TRUE(waitUntil([&] {
        return shows.count > 0 && !form->isMinimized() && platform::HandlerQueue::isIdle();
    })) << "the window was not restored";

    // A new showing begins by forgetting that the user was let in, then sends the login check afresh;
    // only the first is done by the time the show event has been handled.
    EXPECT_TRUE(VideoAuthorized) << "the restore was taken for a new showing";
}

TEST_F(ShellEndToEnd, UnreachableDocumentMemberIsAClearError)
{
    showForm();
    try {
        // The error has to name the member that is missing, NoSuchThing, and not the x that is
        // asked of it.
        awaitTask(form->wbTmp->OleObject()["Document"]["NoSuchThing"].get(QStringLiteral("x")));
        FAIL() << "reading a missing member must fail";
    } catch (const std::exception &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("NoSuchThing"))) << error.what();
    }
}

} // namespace
