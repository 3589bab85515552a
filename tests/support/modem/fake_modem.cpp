/*
 * Simulates a Hayes-style modem on a pseudo-terminal: onReadable drains the master and passes each
 * byte to onByte, which in command mode gathers a line until CR for commandLine and in online mode
 * buffers data while watching for the "+++" escape. commandLine takes the first matching scripted
 * answer (else the dial answer or OK), applies E/V switches, and reply sends the text at once or
 * after a timer; a dial answered CONNECT goes online. Online bytes go straight to a connected line
 * device, or, after a silence, to the data handler, whose reply is written back. online_, pluses_,
 * line_ and dataBuffer_ carry the mode between these calls.
 */
#include "modem/fake_modem.h"

#include "platform/clock.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace quelvo::test {

namespace {
// Given to the frame timer directly, not through platform::realMs, so time scaling does not
// shorten it.
constexpr int kFrameGapRealMs = 15;  // silence that ends a data frame (real time)
}

FakeModem::FakeModem(QObject* parent)
    : QObject(parent)
{
    char name[256] = {};
    // On failure both descriptors are -1, so isOpen() is false, the destructor closes nothing and
    // no notifier or timer is made.
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    // Raw line on the slave: no echo or line editing by the terminal itself.
    // The slave stays open here, so the master never sees a hang-up while the
    // program closes and reopens its port.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = QString::fromLocal8Bit(name);

    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { onReadable(); });

    frameTimer_ = new QTimer(this);
    frameTimer_->setSingleShot(true);
    connect(frameTimer_, &QTimer::timeout, this, [this] { flushData(); });
    guardTimer_ = new QTimer(this);
    guardTimer_->setSingleShot(true);
    connect(guardTimer_, &QTimer::timeout, this, [this] { escapeDone(); });
}

FakeModem::~FakeModem()
{
    // Notifiers go first so none still watches a descriptor closed below.
    notifier_.reset();
    lineNotifier_.reset();
    if (line_fd_ >= 0)
        ::close(line_fd_);
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
}

bool FakeModem::connectLine(const QString& path)
{
    // Non-blocking so onLineReadable's loop stops when the device has nothing left.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    line_fd_ = fd;
    lineNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(lineNotifier_.get(), &QSocketNotifier::activated, this, [this] { onLineReadable(); });
    return true;
}

void FakeModem::onLineReadable()
{
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(line_fd_, buf, sizeof buf);
        if (n <= 0)
            break;
        // Bytes from the line while not online (command mode or after an escape) are read and
        // dropped.
        if (online_)
            send(QByteArray(buf, n));
    }
}

void FakeModem::script(const QByteArray& prefix, Respuesta answer, int delayMs)
{
    // Uppercased because commandLine matches against the uppercased line, making prefixes
    // case-insensitive.
    scripted_.push_back({prefix.toUpper(), answer, delayMs});
}

void FakeModem::setDialAnswer(Respuesta answer, int delayMs)
{
    dialAnswer_ = answer;
    dialDelayMs_ = delayMs;
}

void FakeModem::setOnline(bool online)
{
    online_ = online;
    // Going offline here keeps an existing call up, as after an escape; only ATH clears inCall_.
    inCall_ = online || inCall_;
}

void FakeModem::onReadable()
{
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            received_.append(buf[i]);
            onByte(buf[i]);
        }
    }
}

void FakeModem::onByte(char c)
{
    const qint64 now = platform::tickCount();
    // lastByteTick_ starts far in the past, so a first '+' counts as coming after the guard time.
    const qint64 quiet = now - lastByteTick_;
    lastByteTick_ = now;

    if (online_) {
        // Escape: quiet guard time, three '+' each within the guard time, then
        // quiet again (checked by the guard timer).
        if (c == '+' && ((pluses_ == 0 && quiet >= guardMs_) || (pluses_ > 0 && pluses_ < 3 && quiet < guardMs_))) {
            ++pluses_;
            if (pluses_ == 3)
                guardTimer_->start(platform::realMs(guardMs_));
            return;
        }
        // Any other byte cancels a pending escape and puts the held '+' back ahead of it, so no
        // data is lost.
        guardTimer_->stop();
        if (pluses_ > 0) {
            dataBuffer_.append(QByteArray(pluses_, '+'));
            pluses_ = 0;
        }
        dataBuffer_.append(c);
        if (line_fd_ >= 0)
            flushData();
        else
            frameTimer_->start(kFrameGapRealMs);
        return;
    }

    if (echo_)
        send(QByteArray(1, c));
    if (c == '\r') {
        QByteArray line = line_;
        line_.clear();
        commandLine(line);
    } else if (c != '\n' || !line_.isEmpty()) {
        line_.append(c);
    }
}

void FakeModem::commandLine(const QByteArray& raw)
{
    // A modem skips whatever precedes "AT" on the line.
    const qsizetype at = raw.toUpper().indexOf("AT");
    const QByteArray line = (at >= 0 ? raw.mid(at) : raw).trimmed();
    commands_.append(line);
    const QByteArray upper = line.toUpper();
    if (!upper.startsWith("AT"))
        return;  // not a command: a modem answers nothing

    const bool dial = upper.startsWith("ATD");
    Respuesta answer = dial ? dialAnswer_ : Respuesta::Ok;
    int delay = dial ? dialDelayMs_ : 0;
    for (auto it = scripted_.begin(); it != scripted_.end(); ++it) {
        if (upper.startsWith(it->prefix)) {
            answer = it->answer;
            delay = it->delayMs;
            scripted_.erase(it);
            break;
        }
    }
    // Hang-up and E/V switches apply only to non-dial commands answered OK; "ATE0V0" turns echo
    // off and numbers on, and since reply follows, its own OK is already "0\r".
    if (!dial && answer == Respuesta::Ok) {
        if (upper.startsWith("ATH"))
            inCall_ = false;
        for (qsizetype i = 2; i + 1 < upper.size(); ++i) {
            const char d = upper.at(i + 1);
            if (upper.at(i) == 'E' && (d == '0' || d == '1'))
                echo_ = d == '1';
            if (upper.at(i) == 'V' && (d == '0' || d == '1'))
                numeric_ = d == '0';
        }
    }
    reply(answer, delay, dial);
}

void FakeModem::reply(Respuesta r, int delayMs, bool fromDial)
{
    if (r == Respuesta::Silencio)
        return;
    auto answer = [this, r, fromDial] {
        // Online starts when CONNECT is sent, after any delay, and only for a dial; CONNECT to
        // another command is just text.
        if (fromDial && r == Respuesta::Connect) {
            online_ = true;
            inCall_ = true;
            pluses_ = 0;
        }
        send(answerText(r));
    };
    if (delayMs <= 0)
        answer();
    else
        QTimer::singleShot(platform::realMs(delayMs), this, answer);
}

QByteArray FakeModem::answerText(Respuesta r) const
{
    if (numeric_) {
        switch (r) {
        case Respuesta::Ok: return "0\r";
        case Respuesta::Connect: return "1\r";
        case Respuesta::NoCarrier: return "3\r";
        case Respuesta::Error: return "4\r";
        case Respuesta::NoDialtone: return "6\r";
        case Respuesta::Busy: return "7\r";
        case Respuesta::Silencio: return {};
        }
    }
    switch (r) {
    case Respuesta::Ok: return "\r\nOK\r\n";
    case Respuesta::Connect: return "\r\nCONNECT 9600\r\n";
    case Respuesta::NoCarrier: return "\r\nNO CARRIER\r\n";
    case Respuesta::Error: return "\r\nERROR\r\n";
    case Respuesta::NoDialtone: return "\r\nNO DIALTONE\r\n";
    case Respuesta::Busy: return "\r\nBUSY\r\n";
    case Respuesta::Silencio: return {};
    }
    return {};
}

void FakeModem::send(const QByteArray& bytes)
{
    if (master_ < 0 || bytes.isEmpty())
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, bytes.size() - done);
        // Retries an interrupted write; any other error, including a full non-blocking master,
        // drops the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
}

void FakeModem::flushData()
{
    if (dataBuffer_.isEmpty())
        return;
    const QByteArray frame = dataBuffer_;
    dataBuffer_.clear();
    onlineData_.append(frame);
    if (line_fd_ >= 0) {
        qsizetype done = 0;
        while (done < frame.size()) {
            const ssize_t n = ::write(line_fd_, frame.constData() + done, frame.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        return;
    }
    // Only the handler path records frames; onlineData_ above records both paths.
    frames_.append(frame);
    if (data_)
        send(data_(frame));
}

void FakeModem::escapeDone()
{
    // The guard timer is stopped by any byte after the third '+', so reaching here means quiet
    // followed; the check skips an escape whose state was reset meanwhile.
    if (!online_ || pluses_ != 3)
        return;
    pluses_ = 0;
    // inCall_ stays true: the call remains up in command mode until ATH.
    online_ = false;
    line_.clear();
    commands_.append("+++");
    send(answerText(Respuesta::Ok));
}

}  // namespace quelvo::test
