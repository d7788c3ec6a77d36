#pragma once

#include "browser/BrowserEngine.h"
#include "browser/ScriptAnswer.h"
#include "platform/Seams.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QVariant>

#include <functional>
#include <optional>

class TWebBrowser;

// A scripted browser engine. It records every operation in the OperationLog under the name of the
// control it serves, reports what the test sets, holds a small document of named members, and lets
// the test raise every event with the arguments it chooses.
class FakeBrowserEngine : public browser::BrowserEngine
{
    Q_OBJECT

public:
    FakeBrowserEngine();
    ~FakeBrowserEngine() override;

    // Makes every browser control created from now on use a fresh FakeBrowserEngine.
    static void installIn(platform::Seams &seams);
    static FakeBrowserEngine *of(const TWebBrowser *browser);

    QWidget *view() override;
    void navigate(const QString &url) override;
    void refresh() override;
    QString locationUrl() const override;
    int readyState() const override;
    QObject *application() override;
    // Answered later, from an event of its own, as a real page answers. A read is logged when asked
    // ("WbVideo.read Document.Body.innerHTML"). A batch of writes is logged when asked
    // ("WbVideo.writeMembers 6"), then each write as it is carried out with the answer
    // ("WbVideo.write Document.Body.Scroll=no"), up to and including the first that fails.
    QCoro::Task<QString> readMember(QStringList path, QString member) override;
    QCoro::Task<> writeMembers(QList<browser::MemberWrite> writes) override;

    // What the engine reports.
    QString location;
    int ready = browser::ReadyStateUninitialized;
    // The document: member paths such as "document.body.innerhtml" (any case) to values.
    QMap<QString, QString> document;
    // Paths (as "document.body", any case) that cannot be reached: reading or writing below them fails
    // as it does in a page that has no such object.
    QSet<QString> unreachable;
    // While set, reads and writes fail as the real engine's do when the page gives no answer, for this
    // reason (the page is not running, did not answer in time, ...).
    std::optional<browser::Unanswered> unanswered;
    // While set, the page's script answers every read and write with this, whatever the document holds:
    // what a broken or hostile page could answer. Nothing is written.
    std::optional<QVariantMap> scriptAnswer;
    // Called on every navigate(), after it is logged; may throw to simulate a failing control.
    std::function<void(const QString &url)> onNavigate;
    // While set, reads and writes wait for their answer, as they do from a page that is busy.
    bool holdAnswers = false;
    // Called when a read or write has its answer, before the handler that waits for it goes on from
    // an event of its own, as it does after a real page's answer; the test may destroy the window here.
    std::function<void()> onAnswered;

    // Events, raised as the engine would; they return what the handlers left in the in/out arguments.
    bool raiseBeforeNavigate2(const QString &url, QObject *pDisp = nullptr);
    QObject *raiseNewWindow2(bool *cancelInOut = nullptr);
    void raiseDocumentComplete(const QString &url, QObject *pDisp = nullptr);
    void raiseOtherApplicationLinkClicked(const QString &url);

    QString name() const;

private:
    static QCoro::Task<> answerLater(QPointer<FakeBrowserEngine> self);
    static QCoro::Task<> goOnLater(std::function<void()> onAnswered);
    QString memberKey(const QStringList &path, const QString &member) const;
    // The page script's answer to an access, as it gives it when the access cannot be carried out;
    // empty when it can.
    QVariantMap failureOf(const QStringList &path) const;

    QPointer<QWidget> m_view;
    QObject m_application;
};
