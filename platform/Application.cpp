#include "platform/Application.h"

#include "platform/HandlerDispatch.h"
#include "platform/Translations.h"

#include <QLocale>

namespace platform {

namespace {
int fixedArgc = 1;
char *fixedArgv[2] = {nullptr, nullptr};

int &argcFor(const char *programName)
{
    // Runs before QApplication is made: the embedded browsers share the application's GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    Application::giveEachSiteOneRenderer();
    fixedArgv[0] = const_cast<char *>(programName);
    return fixedArgc;
}

QString &storedTitle()
{
    static QString title;
    return title;
}
} // namespace

Application::Application(const char *programName)
    : QApplication(argcFor(programName), fixedArgv)
{
    Translations::install(QLocale::system());
}

Application::~Application() = default;

// The engine takes its switches from this variable when it is set, and from the command line (which
// this program does not take) only when it is not.
void Application::giveEachSiteOneRenderer()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QByteArray &flag : {QByteArrayLiteral("--site-per-process"), QByteArrayLiteral("--process-per-site")}) {
        if (!flags.split(' ').contains(flag))
            flags = flags.isEmpty() ? flag : flags + ' ' + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

void Application::setTitle(const QString &title)
{
    storedTitle() = title;
}

QString Application::title()
{
    return storedTitle();
}

void Application::setMainWindow(QWidget *window)
{
    m_mainWindow = window;
}

QWidget *Application::mainWindow() const
{
    return m_mainWindow;
}

int Application::run()
{
    if (m_mainWindow)
        m_mainWindow->show();
    return exec();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    dispatchHandler([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace platform
