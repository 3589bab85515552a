#pragma once
// A scripted Hayes-style GSM data modem on a pseudo-terminal, for tests.
//
// The program opens devicePath() as its serial port. In command mode the modem
// echoes what it receives (when echo is on), and answers each command line
// ended by CR: "ATD..." dials, "ATH" hangs up, any other "AT..." is accepted
// (E0/E1 and V0/V1 switch echo and word/number answers). Answers can be
// scripted per command prefix, with a delay, and silence is an answer too.
// After CONNECT the modem is online: bytes go to the data handler (the
// simulated meter, or its serial line), whose answers come back, and "+++" framed by the guard
// time returns it to command mode with "OK".
//
// Everything runs in the event loop of the calling thread; times are on the
// program's clock (platform::setTimeScale compresses them).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace quelvo::test {

class FakeModem : public QObject {
    Q_OBJECT
public:
    enum class Respuesta { Ok, Error, Connect, NoCarrier, Busy, NoDialtone, Silencio };

    explicit FakeModem(QObject* parent = nullptr);
    ~FakeModem() override;

    // The pseudo-terminal opened; false when no pseudo-terminal was available.
    bool isOpen() const { return master_ >= 0; }
    // Device path the program opens (the slave side).
    QString devicePath() const { return path_; }

    void setEcho(bool on) { echo_ = on; }
    bool echo() const { return echo_; }
    // Number answers ("0" CR, "1" CR ...) instead of words.
    void setNumeric(bool on) { numeric_ = on; }

    // The next command line that begins with `prefix` (case-insensitive) gets
    // this answer after `delayMs`; each scripted answer is used once, in order.
    void script(const QByteArray& prefix, Respuesta answer, int delayMs = 0);
    // Answer to dial commands that have no scripted answer (default CONNECT).
    void setDialAnswer(Respuesta answer, int delayMs = 0);

    // Online data: receives each frame (bytes followed by a short silence) and
    // returns the bytes to send back (may be empty).
    void setDataHandler(std::function<QByteArray(const QByteArray&)> handler) { data_ = std::move(handler); }
    // Online data goes instead to the serial device at `path` (for instance the
    // simulated meter's pseudo-terminal) and what it sends comes back while the
    // call is online. False when the device does not open.
    bool connectLine(const QString& path);
    // Quiet time needed before and after "+++" (ms, program clock).
    void setGuardTime(int ms) { guardMs_ = ms; }

    // Starts in a data call, as a modem left online by an earlier session.
    void setOnline(bool online);
    bool online() const { return online_; }   // in data mode
    bool inCall() const { return inCall_; }   // a call is up (online or escaped)

    // Command lines received in command mode, without CR and LF, in order;
    // an accepted escape is recorded as "+++".
    QList<QByteArray> commands() const { return commands_; }
    // Every byte received, in order.
    QByteArray received() const { return received_; }
    // Data frames passed to the data handler.
    QList<QByteArray> dataFrames() const { return frames_; }
    // Every byte passed on while online (handler or line).
    QByteArray onlineData() const { return onlineData_; }

private:
    void onReadable();
    void onLineReadable();
    void onByte(char c);
    void commandLine(const QByteArray& line);
    void reply(Respuesta r, int delayMs, bool fromDial);
    QByteArray answerText(Respuesta r) const;
    void send(const QByteArray& bytes);
    void flushData();
    void escapeDone();

    int master_ = -1;
    int slave_ = -1;
    QString path_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int line_fd_ = -1;
    std::unique_ptr<QSocketNotifier> lineNotifier_;
    QTimer* frameTimer_ = nullptr;
    QTimer* guardTimer_ = nullptr;

    bool echo_ = true;
    bool numeric_ = false;
    bool online_ = false;
    bool inCall_ = false;
    int guardMs_ = 1000;

    struct Scripted {
        QByteArray prefix;
        Respuesta answer;
        int delayMs;
    };
    std::deque<Scripted> scripted_;
    Respuesta dialAnswer_ = Respuesta::Connect;
    int dialDelayMs_ = 0;

    QByteArray line_;
    QByteArray dataBuffer_;
    int pluses_ = 0;
    qint64 lastByteTick_ = -1000000;
    std::function<QByteArray(const QByteArray&)> data_;

    QList<QByteArray> commands_;
    QByteArray received_;
    QList<QByteArray> frames_;
    QByteArray onlineData_;
};

}  // namespace quelvo::test
