#pragma once

#include "browser/MemberWrite.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

class QWidget;

namespace browser {

// What a browser reports through ReadyState.
enum ReadyState {
    ReadyStateUninitialized = 0,
    ReadyStateLoading = 1,
    ReadyStateLoaded = 2,
    ReadyStateInteractive = 3,
    ReadyStateComplete = 4,
};

// A navigation about to start; the answer may cancel it.
struct NavigationRequest
{
    // The page or frame; handlers do not look at it.
    QObject *pDisp = nullptr;
    QString url;
    int flags = 0;
    QString targetFrameName;
    QByteArray postData;
    QString headers;
    bool cancel = false;
};

// A page asks for a new window; the answer names the object that takes it, or cancels.
struct NewWindowRequest
{
    QObject *ppDisp = nullptr;
    bool cancel = false;
};

// What the engine asks of the control above it, which must answer before the engine goes on.
class BrowserEngineClient
{
public:
    virtual void answerBeforeNavigate2(NavigationRequest &request) = 0;
    virtual void answerNewWindow2(NewWindowRequest &request) = 0;

protected:
    ~BrowserEngineClient() = default;
};

// The engine under one browser control. The real one runs Qt WebEngine; unit tests use a scripted one.
class BrowserEngine : public QObject
{
    Q_OBJECT

public:
    explicit BrowserEngine(QObject *parent = nullptr);
    ~BrowserEngine() override;

    // The widget the engine shows its pages in; every widget of its pages lives inside it.
    virtual QWidget *view() = 0;

    virtual void navigate(const QString &url) = 0;
    virtual void refresh() = 0;
    virtual QString locationUrl() const = 0;
    virtual int readyState() const = 0;
    // The object that answers a new-window request: the new window's navigation then starts here.
    virtual QObject *application() = 0;

    // Late-bound access to the top-level document, reached anew for every read and every write: path
    // names the objects from the browser object down ("Document", "Body", ...), member the property
    // read or written. Names are matched whatever their letter case. The page answers later, so each
    // call is awaited; it throws DomError when it cannot be done. The arguments are taken by value:
    // they must outlive the wait.
    virtual QCoro::Task<QString> readMember(QStringList path, QString member) = 0;
    // The writes are carried out in their order in one script run, nothing of the page's in between,
    // up to the first that cannot be: its error ends the call, and the writes after it are not made.
    virtual QCoro::Task<> writeMembers(QList<MemberWrite> writes) = 0;

    // The control that answers the engine's questions; without one, every navigation goes on and no
    // new window is taken.
    void setClient(BrowserEngineClient *client) { m_client = client; }

signals:
    // pDisp identifies the page or frame; handlers do not look at it.
    void documentComplete(QObject *pDisp, const QString &url);
    // The user clicked a link whose address belongs to another application (mail, a chat program). The
    // engine hands it to no one; the control decides.
    void otherApplicationLinkClicked(const QString &url);

protected:
    // Asks the control; returns the answer.
    NavigationRequest askBeforeNavigate2(NavigationRequest request) const
    {
        if (m_client)
            m_client->answerBeforeNavigate2(request);
        return request;
    }
    NewWindowRequest askNewWindow2(NewWindowRequest request) const
    {
        if (m_client)
            m_client->answerNewWindow2(request);
        return request;
    }

private:
    BrowserEngineClient *m_client = nullptr;
};

} // namespace browser
