#pragma once
// A fake web server for the update check: listens on 127.0.0.1 (port 0), keeps
// what the client sent and answers each connection with a script of blocks, each
// written after its own delay, or stays silent.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <utility>

namespace quelvo::test {

class FakeUpdateServer : public QObject {
    Q_OBJECT
public:
    FakeUpdateServer();
    quint16 port() const { return server_.serverPort(); }

    // Blocks written once the whole request has arrived: (delay in real ms, bytes).
    QList<std::pair<int, QByteArray>> answer;
    // Close the connection after the last block.
    bool closeAfterAnswer = true;

    // Bytes received on the last connection, and the number of connections.
    QByteArray received;
    int connections = 0;

private:
    void onConnection();
    QTcpServer server_;
};

}  // namespace quelvo::test
