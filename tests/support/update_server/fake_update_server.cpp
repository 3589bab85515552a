/*
 * Accepts each connection on the local port and appends what it sends to `received`. Once a
 * request with its empty line and a body ending in "software=quelvo" has arrived, it schedules
 * every block of `answer` on a timer at the running sum of the delays. The socket is watched
 * through a QPointer, so a block whose connection has gone is dropped.
 */
#include "fake_update_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace quelvo::test {

FakeUpdateServer::FakeUpdateServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] { onConnection(); });
}

void FakeUpdateServer::onConnection()
{
    while (QTcpSocket* s = server_.nextPendingConnection()) {
        ++connections;
        received.clear();
        s->setParent(this);
        // Shared by the copies of the readyRead handler, so a connection's script is scheduled
        // once even when more bytes arrive after it.
        auto started = std::make_shared<bool>(false);
        connect(s, &QTcpSocket::readyRead, this, [this, s, started] {
            received += s->readAll();
            // The request is complete once its body follows the empty line.
            const auto end = received.indexOf("\r\n\r\n");
            if (*started || end < 0 || !received.endsWith("software=quelvo"))
                return;
            *started = true;
            QPointer<QTcpSocket> socket(s);
            int at = 0;
            for (int i = 0; i < answer.size(); ++i) {
                // Delays add up: {(10, a), (5, b)} writes a at 10 ms and b at 15 ms after the
                // request.
                at += answer[i].first;
                const bool last = i == answer.size() - 1;
                const QByteArray bytes = answer[i].second;
                QTimer::singleShot(at, this, [this, socket, bytes, last] {
                    if (!socket)
                        return;
                    socket->write(bytes);
                    socket->flush();
                    if (last && closeAfterAnswer)
                        socket->disconnectFromHost();
                });
            }
        });
    }
}

}  // namespace quelvo::test
