/*
 * Puts one BrowserEngine in a widget, passing calls down to it and its events up. The engine's
 * questions arrive through the client interface and go to the two handlers, while its signals are
 * raised again with this control as the sender.
 */
#include "browser/TWebBrowser.h"

#include "browser/BrowserEngine.h"
#include "browser/BrowserEngineFactory.h"

#include <QVBoxLayout>

TWebBrowser::TWebBrowser(QWidget *parent)
    : QWidget(parent), m_engine(browser::BrowserEngineFactory::create())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_engine->view());
    // A tab stop, so that it takes its place in the layout's tab order; the focus itself goes to the
    // engine's widget, which the focus proxy keeps right behind it in the focus chain.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_engine->view());

    m_engine->setClient(this);
    connect(m_engine.get(), &browser::BrowserEngine::documentComplete, this,
            [this](QObject *pDisp, const QString &url) { emit documentComplete(this, pDisp, url); });
    connect(m_engine.get(), &browser::BrowserEngine::otherApplicationLinkClicked, this,
            [this](const QString &url) { emit otherApplicationLinkClicked(this, url); });
}

void TWebBrowser::answerBeforeNavigate2(browser::NavigationRequest &request)
{
    // The handler is optional and writes into the request itself, so its cancel is what the engine
    // reads afterwards.
    if (OnBeforeNavigate2) {
        OnBeforeNavigate2(this, request.pDisp, request.url, request.flags, request.targetFrameName, request.postData,
                          request.headers, request.cancel);
    }
    // Cancel is the handler's answer alone: WebEngineBrowser::announceNavigation() can still
    // refuse a navigation reported here as not cancelled.
    emit beforeNavigate2Answered(this, request.pDisp, request.url, request.cancel);
}

void TWebBrowser::answerNewWindow2(browser::NewWindowRequest &request)
{
    // For WebEngineBrowser, ppDisp must come back as another browser's Application() with the same
    // profile, or no window opens.
    if (OnNewWindow2)
        OnNewWindow2(this, request.ppDisp, request.cancel);
}

TWebBrowser::~TWebBrowser()
{
    // m_engine is destroyed only after this body, so without this it could still call a control
    // that is partly gone.
    m_engine->setClient(nullptr);
}

void TWebBrowser::Navigate(const QString &url)
{
    m_engine->navigate(url);
}

void TWebBrowser::Refresh()
{
    m_engine->refresh();
}

QString TWebBrowser::LocationURL() const
{
    return m_engine->locationUrl();
}

int TWebBrowser::ReadyState() const
{
    // With WebEngineBrowser a failed load ends in ReadyStateInteractive, so waiting for
    // ReadyStateComplete alone may not end.
    return m_engine->readyState();
}

QObject *TWebBrowser::Application() const
{
    return m_engine->application();
}

browser::DomObject TWebBrowser::OleObject() const
{
    return browser::DomObject(m_engine.get(), {});
}

browser::BrowserEngine *TWebBrowser::engine() const
{
    // The control keeps ownership; the pointer is good only as long as the control.
    return m_engine.get();
}

QWidget *TWebBrowser::view() const
{
    return m_engine->view();
}
