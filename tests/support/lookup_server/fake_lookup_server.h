#pragma once
// A stand-in for the IMEI lookup service: listens on 127.0.0.1 and answers each
// request (text up to "#") with the next scripted reply. Replies: a text sent
// as it is ("OK;10.0.0.7;5020#", "ERROR", anything malformed), silence, or a
// close of the connection. With no reply left it stays silent.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QHash>
#include <QTcpServer>

#include <deque>

class QTcpSocket;

namespace quelvo::test {

class FakeLookupServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        enum class Kind { Text, Silence, Close };
        Kind kind = Kind::Silence;
        QByteArray text;
        static Reply answer(const QByteArray& t) { return {Kind::Text, t}; }
        static Reply silence() { return {Kind::Silence, {}}; }
        static Reply close() { return {Kind::Close, {}}; }
    };

    explicit FakeLookupServer(QObject* parent = nullptr);
    ~FakeLookupServer() override;

    // Listens on a free port of 127.0.0.1; false when it cannot.
    bool start();
    // Stops listening and drops every connection.
    void stop();
    quint16 port() const;

    // Queues the replies to the next requests, in order.
    void script(std::initializer_list<Reply> replies);

    // Every request received, each as the text up to and with its "#".
    QList<QByteArray> requests;
    // Connections accepted so far.
    int connections = 0;

private:
    void onConnection();
    void onData(QTcpSocket* s);

    QTcpServer server_;
    std::deque<Reply> replies_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

}  // namespace quelvo::test
