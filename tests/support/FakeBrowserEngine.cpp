/*
 * Plays a browser engine for tests: navigations, property queries and page accesses are logged in
 * the OperationLog under the control's name and answered from public fields that the test sets.
 * Page reads and writes are coroutines: they log the request, wait in answerLater(), build the map
 * a page script would return, let DomBridgeScript judge it, and pass through goOnLater() before
 * their caller resumes. The raise methods work the other way, carrying events and requests from
 * the test to the engine's handlers.
 */
#include "tests/support/FakeBrowserEngine.h"

#include "browser/BrowserEngineFactory.h"
#include "browser/DomBridgeScript.h"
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
    // If a parent widget has already deleted the view, the QPointer is null and this does nothing.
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
    // Looked up at each call, because the view has no parent when it is built; until it gets one,
    // entries start with "browser".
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
    // An exception from the hook passes on to the caller of navigate(), with the entry already
    // logged.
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

QVariantMap FakeBrowserEngine::failureOf(const QStringList &path) const
{
    // Walks from the outermost step inwards, so the shortest unreachable prefix decides. With
    // "document.body" unreachable, the path Document, Body, Style gives reached 2; an empty path
    // gives no failure.
    QStringList walked;
    for (const QString &step : path) {
        walked.append(step.toLower());
        if (unreachable.contains(walked.join(QLatin1Char('.'))))
            return {{QStringLiteral("error"), QStringLiteral("noObject")}, {QStringLiteral("reached"), walked.size()}};
    }
    return {};
}

// The answer comes from an event of its own, or later while answers are held; by then the engine may be gone.
QCoro::Task<> FakeBrowserEngine::answerLater(QPointer<FakeBrowserEngine> self)
{
    co_await QCoro::sleepFor(0ms);
    // The engine can be destroyed during a sleep, so self is tested again before each look at
    // holdAnswers.
    while (self && self->holdAnswers)
        co_await QCoro::sleepFor(5ms);
    // The callers go on to use the engine's members, so this exception has to end them when it is
    // gone.
    if (!self)
        throw browser::DomError::browserGone();
}

// Nothing of the engine is touched after the hook: the window, and this engine with it, may be gone.
QCoro::Task<> FakeBrowserEngine::goOnLater(std::function<void()> onAnswered)
{
    // The hook is a copy in this coroutine's own frame, so it stays valid even when calling it
    // destroys the engine.
    if (onAnswered)
        onAnswered();
    co_await QCoro::sleepFor(0ms);
}

// What the page answers goes through the real engine's reading of the page script's answers, so the
// errors are the real engine's.
QCoro::Task<QString> FakeBrowserEngine::readMember(QStringList path, QString member)
{
    const QString what = browser::DomBridgeScript::describe(path, member);
    OperationLog::add(name() + QStringLiteral(".read ") + what);
    co_await answerLater(this);
    // Looked at after the wait, so a test can still change it while answers are held; it goes
    // before scriptAnswer and the document.
    if (unanswered)
        throw browser::DomError::cannotReach(what, browser::unansweredReason(*unanswered));
    QVariantMap answer = scriptAnswer.value_or(failureOf(path));
    // An empty map means nothing prevents the read; a member the document does not hold is
    // answered with an empty string.
    if (answer.isEmpty())
        answer = {{QStringLiteral("ok"), true}, {QStringLiteral("value"), document.value(memberKey(path, member))}};
    const QString value = browser::DomBridgeScript::valueOf(answer, path, member);
    co_await goOnLater(onAnswered);
    co_return value;
}

QCoro::Task<> FakeBrowserEngine::writeMembers(QList<browser::MemberWrite> writes)
{
    OperationLog::add(name() + QStringLiteral(".writeMembers ") + QString::number(writes.size()));
    co_await answerLater(this);
    // An empty batch is logged and waits like others, but ends without a check and without calling
    // onAnswered.
    if (writes.isEmpty())
        co_return;
    if (unanswered)
        throw browser::DomError::cannotReach(
            browser::DomBridgeScript::describe(writes.first().path, writes.first().member),
            browser::unansweredReason(*unanswered));
    QVariantMap answer = scriptAnswer.value_or(QVariantMap());
    // Stops at the first failure and undoes nothing: if the second of three writes fails, the
    // first stays in the document, the third is not logged, and "failed" is 1. A non-empty
    // scriptAnswer skips the loop altogether.
    for (qsizetype i = 0; answer.isEmpty() && i < writes.size(); ++i) {
        const browser::MemberWrite &write = writes[i];
        OperationLog::add(name() + QStringLiteral(".write ")
                          + browser::DomBridgeScript::describe(write.path, write.member) + QLatin1Char('=')
                          + write.value);
        answer = failureOf(write.path);
        if (answer.isEmpty())
            document.insert(memberKey(write.path, write.member), write.value);
        else
            answer.insert(QStringLiteral("failed"), i);
    }
    browser::DomBridgeScript::checkWritten(answer.isEmpty() ? QVariantMap{{QStringLiteral("ok"), true}} : answer,
                                           writes, browser::unansweredReason(browser::Unanswered::TimedOut));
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
    // Without a cancelInOut the request starts as not cancelled, and what the handlers make of it
    // is dropped.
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
