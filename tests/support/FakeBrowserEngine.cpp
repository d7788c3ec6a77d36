#include "tests/support/FakeBrowserEngine.h"

#include "browser/BrowserEngineFactory.h"
#include "browser/DomError.h"
#include "browser/TWebBrowser.h"
#include "tests/support/OperationLog.h"

#include <QWidget>

#include <QCoroTimer>

#include <chrono>

using namespace std::chrono_literals;

FakeBrowserEngine::FakeBrowserEngine()
{
    m_view = new QWidget();
    m_view->setObjectName(QStringLiteral("fakeBrowserView"));
    // A page widget inside the view, as a real engine has.
    auto *content = new QWidget(m_view);
    content->setObjectName(QStringLiteral("fakePageContent"));
}

FakeBrowserEngine::~FakeBrowserEngine()
{
    delete m_view.data();
}

void FakeBrowserEngine::installIn(platform::Seams &seams)
{
    seams.browserEngine = [] { return std::make_unique<FakeBrowserEngine>(); };
}

FakeBrowserEngine *FakeBrowserEngine::of(const TWebBrowser *browser)
{
    return qobject_cast<FakeBrowserEngine *>(browser->engine());
}

QString FakeBrowserEngine::name() const
{
    const QWidget *control = m_view ? m_view->parentWidget() : nullptr;
    return control ? control->objectName() : QStringLiteral("browser");
}

QWidget *FakeBrowserEngine::view()
{
    return m_view;
}

void FakeBrowserEngine::navigate(const QString &url)
{
    OperationLog::add(name() + QStringLiteral(".Navigate ") + url);
    if (onNavigate)
        onNavigate(url);
}

void FakeBrowserEngine::refresh()
{
    OperationLog::add(name() + QStringLiteral(".Refresh"));
}

QString FakeBrowserEngine::locationUrl() const
{
    OperationLog::add(name() + QStringLiteral(".LocationURL"));
    return location;
}

int FakeBrowserEngine::readyState() const
{
    OperationLog::add(name() + QStringLiteral(".ReadyState"));
    return ready;
}

QObject *FakeBrowserEngine::application()
{
    OperationLog::add(name() + QStringLiteral(".Application"));
    return &m_application;
}

QString FakeBrowserEngine::memberKey(const QStringList &path, const QString &member) const
{
    return (path + QStringList{member}).join(QLatin1Char('.')).toLower();
}

void FakeBrowserEngine::checkReachable(const QStringList &path, const QString &member) const
{
    QStringList walked;
    for (const QString &step : path) {
        walked.append(step.toLower());
        if (unreachable.contains(walked.join(QLatin1Char('.'))))
            throw browser::DomError(QStringLiteral("Cannot reach %1: the page has no %2.")
                                        .arg((path + QStringList{member}).join(QLatin1Char('.')), step));
    }
}

// The answer comes from an event of its own, or later while answers are held; by then the engine may be gone.
QCoro::Task<> FakeBrowserEngine::answerLater(QPointer<FakeBrowserEngine> self)
{
    co_await QCoro::sleepFor(0ms);
    while (self && self->holdAnswers)
        co_await QCoro::sleepFor(5ms);
    if (!self)
        throw browser::DomError(QStringLiteral("Cannot reach the page: the browser is gone."));
}

// Nothing of the engine is touched after the hook: the window, and this engine with it, may be gone.
QCoro::Task<> FakeBrowserEngine::goOnLater(std::function<void()> onAnswered)
{
    if (onAnswered)
        onAnswered();
    co_await QCoro::sleepFor(0ms);
}

QCoro::Task<QString> FakeBrowserEngine::readMember(QStringList path, QString member)
{
    OperationLog::add(name() + QStringLiteral(".read ") + (path + QStringList{member}).join(QLatin1Char('.')));
    co_await answerLater(this);
    checkReachable(path, member);
    const QString value = document.value(memberKey(path, member));
    co_await goOnLater(onAnswered);
    co_return value;
}

QCoro::Task<> FakeBrowserEngine::writeMembers(QList<browser::MemberWrite> writes)
{
    OperationLog::add(name() + QStringLiteral(".writeMembers ") + QString::number(writes.size()));
    co_await answerLater(this);
    for (const browser::MemberWrite &write : writes) {
        OperationLog::add(name() + QStringLiteral(".write ")
                          + (write.path + QStringList{write.member}).join(QLatin1Char('.')) + QLatin1Char('=')
                          + write.value);
        checkReachable(write.path, write.member);
        document.insert(memberKey(write.path, write.member), write.value);
    }
    co_await goOnLater(onAnswered);
}

bool FakeBrowserEngine::raiseBeforeNavigate2(const QString &url, QObject *pDisp)
{
    browser::NavigationRequest request;
    request.pDisp = pDisp;
    request.url = url;
    request.postData = QByteArray("posted=1");
    request.headers = QStringLiteral("X-Extra: 1");
    return askBeforeNavigate2(request).cancel;
}

QObject *FakeBrowserEngine::raiseNewWindow2(bool *cancelInOut)
{
    browser::NewWindowRequest request;
    request.cancel = cancelInOut ? *cancelInOut : false;
    const browser::NewWindowRequest answer = askNewWindow2(request);
    if (cancelInOut)
        *cancelInOut = answer.cancel;
    return answer.ppDisp;
}

void FakeBrowserEngine::raiseDocumentComplete(const QString &url, QObject *pDisp)
{
    emit documentComplete(pDisp, url);
}

void FakeBrowserEngine::raiseOtherApplicationLinkClicked(const QString &url)
{
    emit otherApplicationLinkClicked(url);
}
