/*
 * Takes connections over plain TCP or TLS, reads one HTTP request from each, records it, sends one
 * answer and closes. take() ties a new socket's incoming data to readFrom(), which only peeks
 * until the whole request is there and so can start over at each arrival. Everything runs from
 * Qt's event loop, so a test must let events run to be served.
 */
#include "tests/support/RecordingHttpServer.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <cctype>

RecordingHttpServer::RecordingHttpServer(const QHostAddress &address, const QSslConfiguration &tls)
{
    if (tls.localCertificate().isNull()) {
        m_server = new QTcpServer(this);
    } else {
        auto *server = new QSslServer(this);
        server->setSslConfiguration(tls);
        m_server = server;
    }
    // A TLS server offers a connection once its handshake is done.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            take(socket);
    });
    m_server->listen(address);
}

quint16 RecordingHttpServer::port() const
{
    return m_server->serverPort();
}

void RecordingHttpServer::answerWith(std::function<Answer(const Received &)> answer)
{
    m_answer = std::move(answer);
}

void RecordingHttpServer::take(QTcpSocket *socket)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Data that came before the connect above may bring no further readyRead, so it is looked at
    // right away.
    readFrom(socket);
}

void RecordingHttpServer::readFrom(QTcpSocket *socket)
{
    const QByteArray data = socket->peek(socket->bytesAvailable());
    // Whatever does not start as a request does (a TLS handshake with a plain server) gets nothing.
    if (!data.isEmpty() && !std::isupper(static_cast<unsigned char>(data.front()))) {
        socket->abort();
        return;
    }
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // Splitting at the line feed leaves carriage returns at the line ends; trimmed() takes them
    // off below.
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    Received received;
    received.method = requestLine.value(0);
    received.target = requestLine.value(1);
    qsizetype length = 0;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "host")
            received.host = value;
        else if (name == "content-type")
            received.contentType = value;
        else if (name == "content-length")
            length = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With headEnd 100 and a Content-Length of 20, nothing
    // is consumed before 124 bytes are there. Without that header the body counts as empty.
    if (data.size() < headEnd + 4 + length)
        return;
    socket->read(headEnd + 4);
    received.body = socket->read(length);
    m_received.append(received);

    const Answer answer = m_answer ? m_answer(received) : Answer{200, {}, "from " + m_name};
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + (answer.status == 200 ? " OK" : " Elsewhere")
        + "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    if (!answer.location.isEmpty())
        response += "Location: " + answer.location + "\r\n";
    socket->write(response + "\r\n" + answer.body);
    // The socket closes only after the written answer has gone out; its disconnected signal then
    // deletes it.
    socket->disconnectFromHost();
}
