#include "tests/unit/FormFixture.h"

#include "platform/Clock.h"
#include "platform/HandlerQueue.h"
#include "platform/ScreenMetrics.h"
#include "platform/SystemBrowser.h"
#include "tests/support/OperationLog.h"
#include "tests/support/Waiting.h"

#include <QApplication>

void FormFixture::SetUp()
{
    FakeBrowserEngine::installForNewBrowsers();
    OperationLog::clear();
    VideoAuthorized = false;
    NewWindowFromBet = 0;

    platform::ScreenMetrics::setWidthSource([this](const QWidget *) { return screenWidth; });
    platform::Clock::setSource([this] { return clock; });
    platform::MessageBoxes::setResponder([this](const platform::MessageBoxRequest &request) {
        messageBoxes.push_back(request);
        return messageBoxAnswer;
    });
    platform::SystemBrowser::setOpener([this](const QUrl &url) {
        openedInSystemBrowser.push_back(url);
        return true;
    });

    form = std::make_unique<TfrmMain>();
    frmMain = form.get();
}

void FormFixture::TearDown()
{
    settle();
    frmMain = nullptr;
    form.reset();
    platform::ScreenMetrics::setWidthSource({});
    platform::Clock::setSource({});
    platform::MessageBoxes::setResponder({});
    platform::SystemBrowser::setOpener({});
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
    const QString prefix = browser->objectName() + QStringLiteral(".Navigate ");
    for (const QString &entry : OperationLog::matching(prefix))
        urls.append(entry.mid(prefix.size()));
    return urls;
}
