/*
 * Builds a new main window for each test over scripted browsers and replaced seams, and takes it
 * down in the reverse order, so that the seams outlast the window that uses them.
 */
#include "tests/unit/FormFixture.h"

#include "platform/HandlerQueue.h"
#include "tests/support/OperationLog.h"
#include "tests/support/Waiting.h"

#include <QApplication>

void FormFixture::SetUp()
{
    OperationLog::clear();
    VideoAuthorized = false;
    NewWindowFromBet = 0;

    m_seamScope = std::make_unique<platform::SeamScope>();
    FakeBrowserEngine::installIn(seams());
    seams().screenWidth = [this](const QWidget *) { return screenWidth; };
    seams().clock = [this] { return clock; };
    seams().messageBox = [this](const platform::MessageBoxRequest &request) {
        messageBoxes.push_back(request);
        return messageBoxAnswer;
    };
    seams().systemBrowser = [this](const QUrl &url) {
        openedInSystemBrowser.push_back(url);
        return true;
    };

    form = std::make_unique<TfrmMain>();
    frmMain = form.get();
}

void FormFixture::TearDown()
{
    // Handlers still in the queue may use the form, so they are run to their end while it exists.
    settle();
    frmMain = nullptr;
    // Does nothing where a test has already destroyed the form itself.
    form.reset();
    m_seamScope.reset();
}

void FormFixture::showForm()
{
    form->show();
    settle();
    OperationLog::clear();
}

void FormFixture::settle()
{
    QApplication::processEvents();
    EXPECT_TRUE(waitUntil([] { return platform::HandlerQueue::isIdle(); }, 5000)) << "a handler never finished";
}

QStringList FormFixture::navigationsOf(const TWebBrowser *browser) const
{
    QStringList urls;
    // A log entry reads like "WbVideo.Navigate " followed by the address, so cutting the prefix
    // off leaves the address.
    const QString prefix = browser->objectName() + QStringLiteral(".Navigate ");
    for (const QString &entry : OperationLog::matching(prefix))
        urls.append(entry.mid(prefix.size()));
    return urls;
}
