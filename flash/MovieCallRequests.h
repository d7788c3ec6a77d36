#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace flash {

// Answers the scheme over which movies and their pages call each other (MovieScriptAccess).
class MovieCallRequests : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override;
};

} // namespace flash
