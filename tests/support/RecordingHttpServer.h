#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>

#include <functional>

class QTcpServer;
class QTcpSocket;

// An HTTP/1.1 server on this computer for the tests of where requests go: it notes each request that
// reaches it and answers as the test says, one request a connection. Over TLS when its configuration
// carries a certificate.
class RecordingHttpServer : public QObject
{
public:
    struct Received
    {
        QByteArray method;
        // As the request line names it: a path, or a whole address when the server is asked as a proxy.
        QByteArray target;
        QByteArray host;
        QByteArray contentType;
        QByteArray body;
    };
    struct Answer
    {
        int status = 200;
        QByteArray location;
        QByteArray body;
    };

    // Listens at a free port of the address.
    explicit RecordingHttpServer(const QHostAddress &address, const QSslConfiguration &tls = QSslConfiguration());

    quint16 port() const;
    // How requests are answered; by default with 200 and a body that names the server.
    void answerWith(std::function<Answer(const Received &)> answer);
    void setName(const QByteArray &name) { m_name = name; }
    const QList<Received> &received() const { return m_received; }

private:
    void take(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);

    QTcpServer *m_server;
    QByteArray m_name;
    std::function<Answer(const Received &)> m_answer;
    QList<Received> m_received;
};
