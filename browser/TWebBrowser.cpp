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
    // A tab stop, so that it takes its place in the layout's tab order, with the engine's widget right
    // behind it in the focus chain; the focus itself goes to the engine's widget.
    setFocusPolicy(Qt::StrongFocus);
    if (m_engine->view()->focusPolicy() != Qt::NoFocus)
        QWidget::setTabOrder(this, m_engine->view());
    setFocusProxy(m_engine->view());

    using browser::BrowserEngine;
    connect(m_engine.get(), &BrowserEngine::beforeNavigate2, this,
            [this](QObject *pDisp, const QString &url, int flags, const QString &targetFrameName,
                   const QByteArray &postData, const QString &headers, bool &cancel) {
                emit beforeNavigate2(this, pDisp, url, flags, targetFrameName, postData, headers, cancel);
            });
    connect(m_engine.get(), &BrowserEngine::newWindow2, this,
            [this](QObject *&ppDisp, bool &cancel) { emit newWindow2(this, ppDisp, cancel); });
    connect(m_engine.get(), &BrowserEngine::documentComplete, this,
            [this](QObject *pDisp, const QString &url) { emit documentComplete(this, pDisp, url); });
}

TWebBrowser::~TWebBrowser() = default;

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
    return m_engine.get();
}

QWidget *TWebBrowser::view() const
{
    return m_engine->view();
}
