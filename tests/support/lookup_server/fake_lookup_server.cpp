/*
 * Test server that stands in for a lookup service. It accepts local TCP connections and keeps one
 * byte buffer per socket in pending_. onData cuts each buffer into requests ending in "#" and
 * records them in requests. For each request it takes the next reply from the script queue, or
 * stays silent once the queue is empty. stop and the Close reply remove a socket from pending_
 * before it is deleted, so no later signal reaches a dead buffer.
 */
#include "fake_lookup_server.h"

#include "platform/clock.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace quelvo::test {

FakeLookupServer::FakeLookupServer(QObject* parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &FakeLookupServer::onConnection);
}

FakeLookupServer::~FakeLookupServer() { stop(); }

bool FakeLookupServer::start() { return server_.listen(QHostAddress::LocalHost, 0); }

void FakeLookupServer::stop()
{
    server_.close();
    // The keys are copied out before the hash is cleared, so the loop never walks a container that
    // is being emptied.
    const auto sockets = pending_.keys();
    pending_.clear();
    for (QTcpSocket* s : sockets) {
        // Cutting the signals first keeps the disconnected lambda from touching pending_ or
        // calling deleteLater a second time.
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

quint16 FakeLookupServer::port() const { return server_.serverPort(); }

void FakeLookupServer::script(std::initializer_list<Reply> replies)
{
    for (const Reply& r : replies)
        replies_.push_back(r);
}

void FakeLookupServer::onConnection()
{
    while (QTcpSocket* s = server_.nextPendingConnection()) {
        ++connections;
        pending_.insert(s, {});
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            pending_.remove(s);
            s->deleteLater();
        });
    }
}

void FakeLookupServer::onData(QTcpSocket* s)
{
    QByteArray& buffer = pending_[s];
    buffer += s->readAll();
    qsizetype end;
    while ((end = buffer.indexOf('#')) >= 0) {
        requests << buffer.left(end + 1);
        buffer.remove(0, end + 1);
        // Silence is the default, so an unscripted request is recorded but gets no answer.
        Reply r = Reply::silence();
        if (!replies_.empty()) {
            r = replies_.front();
            replies_.pop_front();
        }
        if (r.kind == Reply::Kind::Text) {
            s->write(r.text);
            s->flush();
        } else if (r.kind == Reply::Kind::Close) {
            // Returning here drops any further requests still in the buffer, because the socket is
            // on its way out.
            pending_.remove(s);
            s->disconnect(this);
            s->disconnectFromHost();
            s->deleteLater();
            return;
        }
    }
    platform::wakeWaits();
}

}  // namespace quelvo::test
