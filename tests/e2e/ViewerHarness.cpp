/*
 * Holds the state shared by the whole test program and the fixture that resets it for each test.
 * The site, the recorded message boxes, their answer and the recorded addresses are function-local
 * statics handed out by reference, so tests and seam callbacks work on the same objects. SetUp
 * replaces the seams and clears that state before it creates the form; TearDown reads the recorded
 * boxes, destroys the form and only then ends the seam scope. The page helpers query the engine
 * asynchronously and wait for its answer.
 */
#include "tests/e2e/ViewerHarness.h"

#include "tests/support/AwaitTask.h"
#include "tests/support/Waiting.h"

#include "browser/ScriptAnswer.h"
#include "browser/WebEngineBrowser.h"
#include "site/SiteEndpoints.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>

void ViewerHarness::startSiteAndPointEngineAtIt()
{
    // The site has to be started first, because the proxy flag needs its port. The flags replace
    // whatever the environment variable held before.
    const int port = site().start();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QByteArray("--proxy-server=http://127.0.0.1:") + QByteArray::number(port)
                + " --disable-background-networking --disable-component-update");
}

standin::StandinSite &ViewerHarness::site()
{
    // Created on the first call and kept until the program ends, so the password is drawn once per
    // run. submitLoginForm reads it back from the site's settings.
    static standin::StandinSite instance(standin::SiteSettings{"demo", standin::randomPassword()});
    return instance;
}

void ViewerHarness::answerMessageBoxes(platform::Seams &seams)
{
    seams.messageBox = [](const platform::MessageBoxRequest &request) {
        messageBoxes().push_back(request);
        // Read when a box comes up, not when the seam is installed, so a test can change the
        // answer between two boxes.
        return messageBoxAnswer();
    };
}

std::vector<platform::MessageBoxRequest> &ViewerHarness::messageBoxes()
{
    static std::vector<platform::MessageBoxRequest> requests;
    return requests;
}

QMessageBox::StandardButton &ViewerHarness::messageBoxAnswer()
{
    static QMessageBox::StandardButton answer = QMessageBox::No;
    return answer;
}

void ViewerHarness::recordSystemBrowser(platform::Seams &seams)
{
    seams.systemBrowser = [](const QUrl &url) {
        openedInSystemBrowser().push_back(url);
        // Reports success to the caller although the address has only been recorded.
        return true;
    };
}

std::vector<QUrl> &ViewerHarness::openedInSystemBrowser()
{
    static std::vector<QUrl> urls;
    return urls;
}

void EndToEndTest::SetUp()
{
    // Must come first: seams() dereferences this scope.
    m_seamScope = std::make_unique<platform::SeamScope>();
    ViewerHarness::answerMessageBoxes(seams());
    ViewerHarness::recordSystemBrowser(seams());
    ViewerHarness::openedInSystemBrowser().clear();
    ViewerHarness::messageBoxes().clear();
    ViewerHarness::messageBoxAnswer() = QMessageBox::No;
    VideoAuthorized = false;
    NewWindowFromBet = 0;
    ViewerHarness::site().log().clear();
    ViewerHarness::site().forgetServed();
    // Every test starts signed out, with the check's plain answer for visitors.
    ViewerHarness::site().sessions().signOutEveryone();
    ViewerHarness::site().setAnonymousCheckAnswer(standin::AnonymousCheckAnswer::PlainAnswer);
    // Created after all the resets, so that its construction already meets the replaced seams and
    // the cleared flags.
    form = std::make_unique<TfrmMain>();
    frmMain = form.get();
}

void EndToEndTest::TearDown()
{
    for (const auto &box : ViewerHarness::messageBoxes()) {
        // An error box fails the test even when its own checks passed. Boxes with other icons are
        // left to the test to judge.
        if (box.icon == QMessageBox::Critical)
            ADD_FAILURE() << "error box: " << box.text.toStdString();
    }
    // The global pointer does not own the form, so it is cleared before the form goes and never
    // dangles.
    frmMain = nullptr;
    form.reset();
    // Events still queued run while the seams are replaced, so a late message box or address is
    // still caught by the tests.
    QApplication::processEvents();
    // Whatever the test replaced is as it was.
    m_seamScope.reset();
}

void EndToEndTest::showForm()
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void EndToEndTest::clickTab(int index)
{
    QTabBar *bar = form->PgeMain->tabBar();
    // The rectangle is in the tab bar's own coordinates, which fits because the click goes
    // straight to the bar.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

QString EndToEndTest::bodyHtml(TWebBrowser *browser)
{
    return awaitTask(browser->OleObject()["Document"]["Body"].get(QStringLiteral("innerHTML")));
}

QWebEnginePage *EndToEndTest::pageOf(TWebBrowser *browser)
{
    return qobject_cast<browser::WebEngineBrowser *>(browser->engine())->page();
}

int EndToEndTest::requestsStartingWith(const QString &urlPrefix)
{
    return ViewerHarness::site().log().countStartingWith(urlPrefix.toStdString());
}

QVariant EndToEndTest::runScript(TWebBrowser *browser, const QString &script, std::chrono::milliseconds timeout)
{
    auto *engine = qobject_cast<browser::WebEngineBrowser *>(browser->engine());
    // The outer wait is 5 seconds longer than the script's own limit, 15000 ms for the default of
    // 10 s, so that a script that takes too long is reported by its own timeout first.
    return awaitTask(browser::runScript(engine->page(), script, QStringLiteral("the test's script"), timeout),
                     static_cast<int>(timeout.count()) + 5000);
}

bool EndToEndTest::waitForPage(TWebBrowser *browser, const QString &urlPrefix, int timeoutMilliseconds)
{
    // The browser's address and state can be the next page's a moment before its document is there: the
    // document itself is asked too, and a page that goes away meanwhile is not there yet.
    const auto documentIsThere = [&] {
        try {
            // State and address are read in one script, so both belong to the same document. The
            // text is "complete ", 9 characters, followed by the address that is compared with the
            // prefix.
            const QString seen = runScript(browser, QStringLiteral("document.readyState + ' ' + location.href")).toString();
            return seen.startsWith(QLatin1String("complete ")) && seen.mid(int(qstrlen("complete "))).startsWith(urlPrefix);
        } catch (const std::exception &) {
            return false;
        }
    };
    // The two cheap conditions come first; the script is run only once both hold.
    return waitUntil([&] { return browser->ReadyState() == 4 && browser->LocationURL().startsWith(urlPrefix) && documentIsThere(); },
                     timeoutMilliseconds);
}

void EndToEndTest::submitLoginForm(TWebBrowser *browser)
{
    const QString password = QString::fromStdString(ViewerHarness::site().settings().demoPassword);
    // The closing true gives the script a plain result to return.
    runScript(browser, QStringLiteral("document.querySelector('[name=password]').value = '%1';"
                                      "document.querySelector('form').submit(); true;")
                           .arg(password));
}

void EndToEndTest::signIn(TWebBrowser *browser)
{
    browser->Navigate(site::LoginPageUrl());
    ASSERT_TRUE(waitForPage(browser, site::LoginPageUrl()));
    submitLoginForm(browser);
    const QString welcome = QStringLiteral("http://") + site::UserCenterHost() + QStringLiteral("/account/welcome.aspx");
    // Waiting for the welcome page means the site has answered the login before the test goes on.
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(waitForPage(browser, welcome));
}
