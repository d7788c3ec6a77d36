#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {

// The application object: its title, its main window and the event loop. Every event is dispatched
// through notify(), which is where an exception escaping a window's event handler is caught.
class Application : public QApplication
{
    Q_OBJECT

public:
    // Every site's pages, and every movie's player, in a renderer of their own, as desktop browsers keep
    // them: a page cannot reach into another's memory, and a movie's synchronous call into its page
    // does not wait on its own renderer. All the pages of one site share that site's one renderer, so
    // what a site has compiled there outlives a reload while any page of the site lives. Must run
    // before the application object is made; the constructor does.
    static void giveEachSiteOneRenderer();

    // The program takes no command line: Qt is given only the program's name.
    explicit Application(const char *programName);
    ~Application() override;

    // The title names the application to the user, and is the caption of its error box.
    static void setTitle(const QString &title);
    static QString title();

    void setMainWindow(QWidget *window);
    QWidget *mainWindow() const;

    // Shows the main window and dispatches events until it is closed.
    int run();

    bool notify(QObject *receiver, QEvent *event) override;

private:
    QPointer<QWidget> m_mainWindow;
};

} // namespace platform
