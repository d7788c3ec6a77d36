#include "browser/WebEngineBrowser.h"

#include "browser/BrowserProfile.h"
#include "browser/DomBridgeScript.h"
#include "browser/NewWindowReceiver.h"
#include "browser/OtherApplicationLinks.h"
#include "browser/RendererCrashRecovery.h"
#include "browser/ScriptAnswer.h"
#include "browser/WebEnginePage.h"
#include "flash/FullScreenView.h"

#include <QDateTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

namespace browser {

WebEngineBrowser::WebEngineBrowser()
{
    // A page shown in a view gets a renderer process at once, even while it is blank. The view is made
    // when the page first loads something, so a browser that never shows a page costs no process.
    m_frame = new QWidget();
    m_frame->setAutoFillBackground(true);
    QPalette blank = m_frame->palette();
    blank.setColor(QPalette::Window, Qt::white);
    m_frame->setPalette(blank);
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // A tab stop of the window's, as the browser control is; once the page shows, its view takes the focus.
    m_frame->setFocusPolicy(Qt::StrongFocus);

    m_page = createPage();
}

WebEnginePage *WebEngineBrowser::createPage()
{
    auto *page = new WebEnginePage(BrowserProfile::shared(), this);
    new RendererCrashRecovery(page);

    connect(page, &QWebEnginePage::loadStarted, this, &WebEngineBrowser::showPageInView);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            m_readyState = ReadyStateLoading;
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            m_readyState = ReadyStateComplete;
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // The engine shows its error page, but the page asked for never completed.
            m_readyState = ReadyStateInteractive;
            break;
        }
    });
    connect(page, &QWebEnginePage::loadFinished, this, &WebEngineBrowser::onLoadFinished);
    // A page whose renderer died is no longer complete.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { m_readyState = ReadyStateInteractive; });
    connect(page->newWindowReceiver(), &NewWindowReceiver::dropDue, this, &WebEngineBrowser::replacePage);
    return page;
}

// Drops the page, and with it any contents it took from another page's new window and the opener's
// link to them, for a blank one.
void WebEngineBrowser::replacePage()
{
    WebEnginePage *old = m_page;
    old->disconnect(this);
    old->newWindowReceiver()->disconnect(this);
    m_page = createPage();
    m_readyState = ReadyStateUninitialized;
    m_fullScreen.reset();
    // A view would give the blank page a renderer; the next page that loads makes one again.
    if (m_view) {
        m_frame->setFocusProxy(nullptr);
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    old->deleteLater();
}

WebEnginePage *WebEngineBrowser::pageForNextWindow()
{
    if (m_page->newWindowReceiver()->holdsAdoptedContents())
        replacePage();
    return m_page;
}

WebEngineBrowser::~WebEngineBrowser()
{
    // The view shows the page, so it goes first, back from full screen if it is there.
    m_fullScreen.reset();
    delete m_frame.data();
}

void WebEngineBrowser::showFullScreen(bool on)
{
    if (on && !m_fullScreen && m_view && m_frame) {
        m_fullScreen = std::make_unique<flash::FullScreenView>(m_view, m_frame);
        // The window the view belongs in closing ends full screen, before the window's children go.
        m_frame->window()->installEventFilter(this);
    } else if (!on) {
        if (m_frame)
            m_frame->window()->removeEventFilter(this);
        m_fullScreen.reset();
    }
}

QWidget *WebEngineBrowser::view()
{
    return m_frame;
}

void WebEngineBrowser::showPageInView()
{
    // A new window's contents are never shown: a page in a view is visible, and a visible page runs.
    if (m_view || !m_frame || m_page->newWindowReceiver()->holdsAdoptedContents())
        return;
    m_view = new QWebEngineView(m_frame);
    // The view hands the focus on to the widget that takes the page's input.
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->installEventFilter(this);
    m_view->setPage(m_page);
    m_frame->layout()->addWidget(m_view);
    keepViewInTabOrder();
}

// A widget made now joins the end of the window's focus chain, and so does the widget the view makes
// later for the page's input (a compound widget moves itself in front of its first child). Tab must
// reach the page where the browser stands in the layout's tab order: right behind the frame.
void WebEngineBrowser::keepViewInTabOrder()
{
    if (!m_view || !m_frame)
        return;
    m_frame->setFocusProxy(nullptr);
    QWidget::setTabOrder(m_frame, m_view);
    m_frame->setFocusProxy(m_view);
}

bool WebEngineBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::ChildAdded)
        QTimer::singleShot(0, this, &WebEngineBrowser::keepViewInTabOrder);
    // Whether the window closed is known once the close has been handled.
    if (m_fullScreen && m_frame && watched == m_frame->window() && event->type() == QEvent::Close) {
        QTimer::singleShot(0, this, [this] {
            if (m_fullScreen && m_frame && !m_frame->window()->isVisible()) {
                m_page->triggerAction(QWebEnginePage::ExitFullScreen);
                showFullScreen(false);
            }
        });
    }
    return BrowserEngine::eventFilter(watched, event);
}

void WebEngineBrowser::navigate(const QString &url)
{
    showPageInView();
    m_page->load(QUrl(url));
}

void WebEngineBrowser::refresh()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

QString WebEngineBrowser::locationUrl() const
{
    return m_page->url().toString();
}

int WebEngineBrowser::readyState() const
{
    return m_readyState;
}

QObject *WebEngineBrowser::application()
{
    return m_page;
}

// After the wait only the arguments are used: the browser may be gone by then, and the wait then
// ends with an error.
QCoro::Task<QString> WebEngineBrowser::readMember(QStringList path, QString member)
{
    QCoro::Task<QVariant> script = runScript(m_page, DomBridgeScript::read(path, member),
                                             DomBridgeScript::describe(path, member));
    const QVariant answer = co_await script;
    co_return DomBridgeScript::valueOf(answer, path, member);
}

// One script run carries out every write: no event of the page's, and no navigation, falls between two.
// Until the page has answered, the first write is the one that could not be carried out.
//
// A page too busy to answer in time still runs the script once it is free, long after the handler gave
// up with an error: the script then carries out nothing. It stops taking the writes a while before
// the wait ends, so that one it does carry out is answered before then.
QCoro::Task<> WebEngineBrowser::writeMembers(QList<MemberWrite> writes)
{
    if (writes.isEmpty())
        co_return;
    constexpr std::chrono::milliseconds AnswerMargin = std::chrono::seconds(1);
    const qint64 notAfter = QDateTime::currentMSecsSinceEpoch() + (ScriptTimeout - AnswerMargin).count();
    const MemberWrite &first = writes.constFirst();
    QCoro::Task<QVariant> script = runScript(m_page, DomBridgeScript::write(writes, notAfter),
                                             DomBridgeScript::describe(first.path, first.member), ScriptTimeout);
    const QVariant answer = co_await script;
    DomBridgeScript::checkWritten(answer, writes, unansweredReason(Unanswered::TimedOut, ScriptTimeout));
}

QWebEnginePage *WebEngineBrowser::page() const
{
    return m_page;
}

bool WebEngineBrowser::announceNavigation(const QUrl &url, bool isMainFrame, bool refused)
{
    NavigationRequest request;
    request.pDisp = isMainFrame ? static_cast<QObject *>(m_page) : nullptr;
    request.url = url.toString();
    const bool goesOn = !askBeforeNavigate2(request).cancel && !refused;
    if (goesOn && isMainFrame)
        m_readyState = ReadyStateLoading;
    return goesOn;
}

// A window for another application's address (mail, a chat program) opens nothing here: like a link
// to it, it is offered to the user, and only when the user's click asked for it.
QWebEnginePage *WebEngineBrowser::answerNewWindow(const QUrl &requestedUrl, bool userInitiated)
{
    if (OtherApplicationLinks::isOtherApplicationAddress(requestedUrl)) {
        if (userInitiated)
            emit otherApplicationLinkClicked(requestedUrl.toString());
        return nullptr;
    }
    const NewWindowRequest answer = askNewWindow2({});
    if (answer.cancel)
        return nullptr;
    auto *receiver = qobject_cast<WebEnginePage *>(answer.ppDisp);
    // A page of another profile cannot take the new window's contents.
    if (!receiver || receiver->profile() != m_page->profile())
        return nullptr;
    // The next window takes the place of the one held: with the page that holds it, which is never
    // given a second window's contents.
    if (receiver->newWindowReceiver()->holdsAdoptedContents())
        receiver = receiver->browser()->pageForNextWindow();
    receiver->newWindowReceiver()->adopt(m_page);
    return receiver;
}

void WebEngineBrowser::announceFrameComplete(const QString &url)
{
    postDocumentComplete(nullptr, url);
}

void WebEngineBrowser::announceOtherApplicationLink(const QString &url)
{
    emit otherApplicationLinkClicked(url);
}

void WebEngineBrowser::onLoadFinished(bool ok)
{
    if (ok)
        postDocumentComplete(m_page, m_page->url().toString());
}

// Completion handlers read and write the document, and may open a box; neither belongs inside the
// engine's callback. So completions are delivered as events of their own, in the order they happened.
void WebEngineBrowser::postDocumentComplete(QObject *pDisp, const QString &url)
{
    QPointer<QObject> frame(pDisp);
    QMetaObject::invokeMethod(
        this, [this, frame, url, isFrame = pDisp == nullptr] {
            if (isFrame || frame)
                emit documentComplete(frame.data(), url);
        },
        Qt::QueuedConnection);
}

} // namespace browser
