#pragma once

#include <QByteArray>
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

    // Late-bound access to the top-level document, reached anew for every call: path names the
    // objects from the browser object down ("Document", "Body", ...), member the property read or
    // written. Names are matched whatever their letter case. The page answers later, so each access
    // is awaited; it throws DomError when it cannot be done. The arguments are taken by value: they
    // must outlive the wait.
    virtual QCoro::Task<QString> readMember(QStringList path, QString member) = 0;
    virtual QCoro::Task<> writeMember(QStringList path, QString member, QString value) = 0;

signals:
    // pDisp identifies the page or frame; handlers do not look at it.
    void beforeNavigate2(QObject *pDisp, const QString &url, int flags, const QString &targetFrameName,
                         const QByteArray &postData, const QString &headers, bool &cancel);
    void newWindow2(QObject *&ppDisp, bool &cancel);
    void documentComplete(QObject *pDisp, const QString &url);
};

} // namespace browser
