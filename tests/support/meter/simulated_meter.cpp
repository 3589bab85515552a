/*
 * Test Modbus slave that keeps one register map per address and serves it over a pseudo-terminal,
 * over TCP with RTU frames, or over Modbus TCP. Bytes from any transport gather in a Stream
 * buffer. consume cuts whole frames out of it, and handle checks the CRC or header, chooses a
 * fault, builds the answer with answerPdu (functions 4 and 16 only) and hands it to send, which
 * schedules the pieces through writeLater. A write passes excepcionEscritura, is stored, and then
 * runs efectosEscritura and applyEnergyClear. An address change takes effect only after the answer
 * has gone out at the old address. Setters given address 0 act on the first address.
 */
#include "simulated_meter.h"

#include "platform/clock.h"
#include "reference_frames.h"  // the CRC of the tests, apart from the program's

#include <quelvo_deploy.h>

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QElapsedTimer>
#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <iterator>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace quelvo::test {
namespace {

// Reads the byte as unsigned, so values above 127 do not turn negative when combined into words.
quint8 u8(const QByteArray& b, int i) { return static_cast<quint8>(b.at(i)); }

// Big-endian: 0x1234 gives the bytes 0x12 then 0x34.
QByteArray word(int v)
{
    QByteArray b;
    b.append(static_cast<char>((v >> 8) & 0xFF));
    b.append(static_cast<char>(v & 0xFF));
    return b;
}

// Sets the high bit of the function, so function 4 answers with 0x84 and the code.
QByteArray exceptionPdu(int function, int code)
{
    QByteArray p;
    p.append(static_cast<char>((function | 0x80) & 0xFF));
    p.append(static_cast<char>(code));
    return p;
}

}  // namespace

// Holds the state of one connection or of the pty. buffer keeps the bytes that do not yet make a
// whole frame.
struct SimulatedMeter::Stream {
    Framing framing = Framing::Rtu;
    QByteArray buffer;
    QPointer<QTcpSocket> socket;  // null for the pseudo-terminal
    QTimer* idle = nullptr;       // RTU: a pause in the bytes ends a partial frame
};

SimulatedMeter::SimulatedMeter(int address, quint16 modelCode, QObject* parent)
    : QObject(parent)
{
    addAddress(address, modelCode);
}

SimulatedMeter::~SimulatedMeter() { close(); }

void SimulatedMeter::addAddress(int address, quint16 modelCode)
{
    // Re-adding an address keeps its place in order_. Only the defaults below are rewritten; its
    // other registers stay.
    if (!order_.contains(address))
        order_.append(address);
    auto& m = maps_[address];
    for (int i = 0; i < static_cast<int>(std::size(kInstantaneas)); ++i)
        m[kPrimerInstantaneo + i] = kInstantaneas[i];
    m[536] = kDefaultFirmware;
    m[537] = modelCode;
    m[539] = 1;
    m[540] = 1;
    m[627] = 5;
    m[628] = 60;
    m[629] = 0xFF00;
    m[630] = 0xFF00;
    m[631] = 0xFF00;
    m[632] = 1;
    m[633] = 1;
    m[634] = 1;
    m[635] = 0;
    // Every energy value is 32 bits, high word first, over lines -1..2, 6 magnitudes, 13 months
    // and 5 slots.
    for (int line = -1; line < 3; ++line)
        for (int magnitude = 0; magnitude < 6; ++magnitude)
            for (int month = 0; month < 13; ++month)
                for (int slot = 0; slot < 5; ++slot) {
                    const int reg = energyRegister(line, magnitude, month, slot);
                    const quint32 v = energyValue(line, magnitude, month, slot);
                    m[reg] = static_cast<quint16>(v >> 16);
                    m[reg + 1] = static_cast<quint16>(v & 0xFFFF);
                }
}

int SimulatedMeter::energyRegister(int line, int magnitude, int month, int slot)
{
    const int bank = line < 0 ? 0x2000 + 0x100 * magnitude : 0x2600 + 0x600 * line + 0x100 * magnitude;
    return bank + 16 * month + 2 * slot;
}

quint32 SimulatedMeter::energyValue(int line, int magnitude, int month, int slot)
{
    // The value spells out its own indices, so a test can tell which register was read: (1,2,3,4)
    // gives 220340567.
    return static_cast<quint32>((line + 1) * 100000000 + magnitude * 10000000 + month * 100000 + slot * 10000 + 567);
}

void SimulatedMeter::setEnergy(int line, int magnitude, int month, int slot, quint32 value, int address)
{
    const int reg = energyRegister(line, magnitude, month, slot);
    setRegisters(reg, {static_cast<quint16>(value >> 16), static_cast<quint16>(value & 0xFFFF)}, address);
}

quint32 SimulatedMeter::energy(int line, int magnitude, int month, int slot, int address) const
{
    const int reg = energyRegister(line, magnitude, month, slot);
    return static_cast<quint32>(registerValue(reg, address)) << 16 | registerValue(reg + 1, address);
}

void SimulatedMeter::removeAddress(int address)
{
    order_.removeAll(address);
    maps_.remove(address);
}

QList<int> SimulatedMeter::addresses() const { return order_; }

int SimulatedMeter::firstAddress() const { return order_.isEmpty() ? 0 : order_.first(); }

// operator[] creates an empty map for an unknown address, while the const overload returns null
// for it.
std::map<int, quint16>& SimulatedMeter::mapOf(int address)
{
    return maps_[address == 0 ? firstAddress() : address];
}

const std::map<int, quint16>* SimulatedMeter::mapOf(int address) const
{
    auto it = maps_.constFind(address == 0 ? firstAddress() : address);
    return it == maps_.constEnd() ? nullptr : &it.value();
}

void SimulatedMeter::setRegister(int reg, quint16 value, int address) { mapOf(address)[reg] = value; }

void SimulatedMeter::setRegisters(int start, const QVector<quint16>& values, int address)
{
    auto& m = mapOf(address);
    for (int i = 0; i < values.size(); ++i)
        m[start + i] = values[i];
}

void SimulatedMeter::setBytes(int start, const QByteArray& bytes, int address)
{
    auto& m = mapOf(address);
    for (int i = 0; i < bytes.size(); i += 2) {
        const int hi = u8(bytes, i);
        // An odd byte count pads the last register's low byte with 0.
        const int lo = i + 1 < bytes.size() ? u8(bytes, i + 1) : 0;
        m[start + i / 2] = static_cast<quint16>(hi * 256 + lo);
    }
}

void SimulatedMeter::setFloat(int start, float value, int address)
{
    quint32 bits = 0;
    // Stores the float's bit pattern, high word first.
    std::memcpy(&bits, &value, sizeof bits);
    setRegisters(start, {static_cast<quint16>(bits >> 16), static_cast<quint16>(bits & 0xFFFF)}, address);
}

void SimulatedMeter::setLong(int start, qint32 value, int address)
{
    const auto bits = static_cast<quint32>(value);
    setRegisters(start, {static_cast<quint16>(bits >> 16), static_cast<quint16>(bits & 0xFFFF)}, address);
}

quint16 SimulatedMeter::registerValue(int reg, int address) const
{
    const auto* m = mapOf(address);
    if (!m)
        return 0;
    auto it = m->find(reg);
    // An unset register, or an address with no map, reads as 0.
    return it == m->end() ? 0 : it->second;
}

QVector<quint16> SimulatedMeter::registerValues(int start, int count, int address) const
{
    QVector<quint16> v;
    for (int i = 0; i < count; ++i)
        v.append(registerValue(start + i, address));
    return v;
}

QByteArray SimulatedMeter::bytes(int start, int count, int address) const
{
    QByteArray b;
    for (quint16 v : registerValues(start, count, address))
        b.append(word(v));
    return b;
}

void SimulatedMeter::setCurveHeader(int period, int capacity, int recorded, std::array<int, 6> newest, int address)
{
    setRegisters(kCurveHeader, {static_cast<quint16>(period), static_cast<quint16>(capacity),
                                static_cast<quint16>(recorded)},
                 address);
    QByteArray b;
    for (int x : newest)
        b.append(static_cast<char>(x));
    // The six bytes of the newest sample's date go into the three registers that follow period,
    // capacity and count.
    setBytes(kCurveHeader + 3, b, address);
}

void SimulatedMeter::setCurveBank(int bank, const QVector<quint16>& samples, int address)
{
    setRegisters(kCurveFirstSample + kCurveBankSize * bank, samples, address);
}

void SimulatedMeter::setFirmware(quint16 firmware, int address) { setRegister(536, firmware, address); }

void SimulatedMeter::setDaylightSaving(int firstYear, const QVector<DaylightSavingRow>& rows, int address)
{
    // The first year is stored less 2000, so 2020 becomes 20.
    setRegister(767, static_cast<quint16>(firstYear - 2000), address);
    QByteArray b;
    for (int i = 0; i < 25; ++i) {
        // Rows beyond those given are written as default rows, so the table always covers 25
        // years.
        const DaylightSavingRow r = i < rows.size() ? rows[i] : DaylightSavingRow{};
        for (quint8 x : r.summer)
            b.append(static_cast<char>(x));
        for (quint8 x : r.winter)
            b.append(static_cast<char>(x));
    }
    setBytes(768, b, address);
}

void SimulatedMeter::setDisplayProgram(const QByteArray& pages, int positions, int address)
{
    QByteArray b = pages.left(positions);
    // Pages longer than positions are cut, and shorter ones are padded with 0xFF.
    b.append(QByteArray(positions - b.size(), static_cast<char>(0xFF)));
    setBytes(kDisplayProgram, b, address);
}

int SimulatedMeter::eventRegister(int kind, int line)
{
    static constexpr std::array<int, 4> kBase{1040, 1088, 1136, 1200};
    // Each kind starts its own block, with 16 registers per line.
    return kBase[static_cast<size_t>(kind)] + 16 * line;
}

void SimulatedMeter::setEventRecord(int kind, int line, quint16 value, std::array<int, 6> date, int address)
{
    QByteArray b;
    b.append(static_cast<char>(value >> 8));
    b.append(static_cast<char>(value & 0xFF));
    for (int x : date)
        b.append(static_cast<char>(x));
    setBytes(eventRegister(kind, line), b, address);
}

void SimulatedMeter::setPrepayment(int line, qint32 balance, const QVector<PrepaymentEntry>& history, int address)
{
    // The balance is a signed 32-bit value at 256 + 2·line. The history is five 10-byte entries
    // (value, then date), 25 registers at 272 + 25·line; missing entries are written as defaults.
    setLong(256 + 2 * line, balance, address);
    QByteArray b;
    for (int i = 0; i < 5; ++i) {
        const PrepaymentEntry e = i < history.size() ? history[i] : PrepaymentEntry{};
        const quint32 v = static_cast<quint32>(e.value);
        for (int shift : {24, 16, 8, 0})
            b.append(static_cast<char>((v >> shift) & 0xFF));
        for (int x : e.date)
            b.append(static_cast<char>(x));
    }
    setBytes(272 + 25 * line, b, address);
}

QVector<SimulatedMeter::DaylightSavingRow> SimulatedMeter::europeanDaylightSaving(int firstYear)
{
    // Last Sunday of a 31-day month, by Zeller's congruence on its 31st.
    auto lastSunday = [](int year, int month) {
        int m = month, y = year;
        if (m < 3) {
            m += 12;
            --y;
        }
        const int k = y % 100, j = y / 100;
        // Example for March 2024: 13·4/5 = 10, then 31+10+24+6+5+100 = 176, and 176 % 7 = 1, a
        // Sunday.
        const int h = (31 + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 Saturday, 1 Sunday ...
        // For October 2024, h = 5 (Thursday), so back = 4 and the result is the 27th.
        const int back = (h + 6) % 7;  // days from the last Sunday to the 31st
        return 31 - back;
    };
    QVector<DaylightSavingRow> rows;
    for (int y = firstYear; y < firstYear + 25; ++y) {
        DaylightSavingRow r;
        r.summer = {static_cast<quint8>(lastSunday(y, 3)), 3, 2, 0};
        r.winter = {static_cast<quint8>(lastSunday(y, 10)), 10, 3, 0};
        rows.append(r);
    }
    return rows;
}

// Each request that reaches this meter takes one queued fault in order; when the queue is empty
// the standing fault applies.
void SimulatedMeter::pushFault(const Fault& fault) { faults_.push_back(fault); }

void SimulatedMeter::pushFaults(std::initializer_list<Fault> faults)
{
    for (const auto& f : faults)
        faults_.push_back(f);
}

void SimulatedMeter::setStandingFault(const Fault& fault) { standing_ = fault; }

void SimulatedMeter::clearFaults()
{
    faults_.clear();
    standing_ = Fault{};
}

int SimulatedMeter::pendingFaults() const { return static_cast<int>(faults_.size()); }

void SimulatedMeter::clearLog()
{
    requests_.clear();
    writes_.clear();
}

// ---- Transports ------------------------------------------------------------

QString SimulatedMeter::openPty()
{
    // Repeated calls return the device already open.
    if (ptyMaster_ >= 0)
        return ptyPath_;
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return {};
    termios t{};
    // Raw mode keeps the terminal layer from echoing or translating the binary frames.
    if (::tcgetattr(slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ptyMaster_ = master;
    // Holding the slave side open keeps the master readable (no hang-up) while the
    // program closes and reopens its port between tests.
    ptySlaveHold_ = slave;
    ptyPath_ = QString::fromLocal8Bit(name);
    ptyStream_ = std::make_unique<Stream>();
    ptyStream_->framing = Framing::Rtu;
    ptyStream_->idle = new QTimer(this);
    ptyStream_->idle->setSingleShot(true);
    // A gap in the incoming bytes throws away a partial frame, so the next frame starts clean.
    connect(ptyStream_->idle, &QTimer::timeout, this, [this] { ptyStream_->buffer.clear(); });
    ptyNotifier_ = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(ptyNotifier_, &QSocketNotifier::activated, this, [this] { onPtyReadable(); });
    return ptyPath_;
}

void SimulatedMeter::onPtyReadable()
{
    char chunk[1024];
    for (;;) {
        // Reads until read returns 0 or fails, for example with EAGAIN, then parses everything
        // gathered.
        const ssize_t n = ::read(ptyMaster_, chunk, sizeof chunk);
        if (n > 0) {
            ptyStream_->buffer.append(chunk, static_cast<int>(n));
            continue;
        }
        break;
    }
    consume(*ptyStream_);
}

quint16 SimulatedMeter::listenTcpRtu()
{
    // The server is created only once, so later calls return the same port. serverPort is 0 if
    // listening failed.
    if (!rtuServer_) {
        rtuServer_ = new QTcpServer(this);
        connect(rtuServer_, &QTcpServer::newConnection, this, [this] { onNewConnection(rtuServer_, Framing::Rtu); });
        rtuServer_->listen(QHostAddress::LocalHost, 0);
    }
    return rtuServer_->serverPort();
}

quint16 SimulatedMeter::listenModbusTcp()
{
    if (!tcpServer_) {
        tcpServer_ = new QTcpServer(this);
        connect(tcpServer_, &QTcpServer::newConnection, this, [this] { onNewConnection(tcpServer_, Framing::Tcp); });
        tcpServer_->listen(QHostAddress::LocalHost, 0);
    }
    return tcpServer_->serverPort();
}

void SimulatedMeter::onNewConnection(QTcpServer* server, Framing framing)
{
    while (QTcpSocket* s = server->nextPendingConnection()) {
        ++connections_;
        // LowDelayOption turns off Nagle's algorithm, so short answers leave at once.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto stream = std::make_unique<Stream>();
        stream->framing = framing;
        stream->socket = s;
        // The raw pointer stays valid as long as sockets_ owns the Stream; the disconnected
        // handler erases it together with the socket.
        Stream* raw = stream.get();
        sockets_[s] = std::move(stream);
        connect(s, &QTcpSocket::readyRead, this, [this, s, raw] {
            raw->buffer.append(s->readAll());
            consume(*raw);
        });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            sockets_.erase(s);
            s->deleteLater();
        });
    }
}

void SimulatedMeter::dropConnections()
{
    // sockets_ is emptied before any socket is aborted. Each socket's signals are cut first, so
    // the disconnected lambda cannot erase entries during the loop.
    auto sockets = std::move(sockets_);
    sockets_.clear();
    for (auto& [s, stream] : sockets) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

void SimulatedMeter::close()
{
    dropConnections();
    if (rtuServer_)
        rtuServer_->close();
    if (tcpServer_)
        tcpServer_->close();
    // The notifier is deleted before its descriptor is closed, so it never watches a closed fd.
    delete ptyNotifier_;
    ptyNotifier_ = nullptr;
    if (ptyMaster_ >= 0)
        ::close(ptyMaster_);
    if (ptySlaveHold_ >= 0)
        ::close(ptySlaveHold_);
    // Resetting both descriptors lets a later openPty open a fresh device, and makes writeTo
    // ignore pty writes still scheduled.
    ptyMaster_ = ptySlaveHold_ = -1;
}

// ---- Frames ----------------------------------------------------------------

bool SimulatedMeter::takeRtuFrame(QByteArray& buffer, QByteArray& frame)
{
    if (buffer.size() < 2)
        return false;
    const int function = u8(buffer, 1);
    int need = 0;
    switch (function) {
    // Fixed eight bytes: address, function, two 16-bit fields and the CRC.
    case 1: case 2: case 3: case 4: case 5: case 6:
        need = 8;
        break;
    case 15: case 16:
        if (buffer.size() < 7)
            return false;
        // The byte count sits at offset 6. For example, writing 2 registers has a byte count of 4,
        // so the frame is 13 bytes.
        need = 9 + u8(buffer, 6);
        break;
    default:
        // All buffered bytes are dropped, including any that follow in the same read.
        buffer.clear();  // nothing this meter understands: wait for the next frame
        return false;
    }
    if (buffer.size() < need)
        return false;
    frame = buffer.left(need);
    buffer.remove(0, need);
    return true;
}

bool SimulatedMeter::takeTcpFrame(QByteArray& buffer, QByteArray& frame)
{
    if (buffer.size() < 7)
        return false;
    // The header length counts the unit id plus the PDU, so a frame is 6 + length bytes; a read
    // request with length 6 is 12 bytes.
    const int length = u8(buffer, 4) * 256 + u8(buffer, 5);
    // An impossible length discards the whole buffer rather than waiting for bytes that would
    // never fit.
    if (length < 2 || length > 254) {
        buffer.clear();
        return false;
    }
    if (buffer.size() < 6 + length)
        return false;
    frame = buffer.left(6 + length);
    buffer.remove(0, 6 + length);
    return true;
}

void SimulatedMeter::consume(Stream& stream)
{
    QByteArray frame;
    for (;;) {
        const bool got = stream.framing == Framing::Rtu ? takeRtuFrame(stream.buffer, frame)
                                                        : takeTcpFrame(stream.buffer, frame);
        if (!got)
            break;
        handle(stream, frame);
    }
    // Leftover bytes restart the 50 ms pause timer; only the pty stream has one.
    if (stream.idle && !stream.buffer.isEmpty())
        stream.idle->start(50);
}

QByteArray SimulatedMeter::answerPdu(int address, const QByteArray& pdu, int* nuevaDireccion)
{
    const int function = u8(pdu, 0);
    if (function == 4) {
        if (pdu.size() < 5)
            return exceptionPdu(function, 3);
        const int start = u8(pdu, 1) * 256 + u8(pdu, 2);
        const int count = u8(pdu, 3) * 256 + u8(pdu, 4);
        if (count < 1 || count > 125)
            return exceptionPdu(function, 3);
        // Example: start 65500 with count 40 reaches 65540, past the register space, so the answer
        // is exception 2.
        if (start + count > 65536)
            return exceptionPdu(function, 2);
        QByteArray a;
        a.append(static_cast<char>(4));
        a.append(static_cast<char>(count * 2));
        a.append(bytes(start, count, address));
        return a;
    }
    if (function == 16) {
        if (pdu.size() < 6)
            return exceptionPdu(function, 3);
        const int start = u8(pdu, 1) * 256 + u8(pdu, 2);
        const int count = u8(pdu, 3) * 256 + u8(pdu, 4);
        const int byteCount = u8(pdu, 5);
        // At most 123 registers; the byte count must be twice the count and the PDU exactly that
        // long, otherwise exception 3.
        if (count < 1 || count > 123 || byteCount != 2 * count || pdu.size() != 6 + byteCount)
            return exceptionPdu(function, 3);
        if (start + count > 65536)
            return exceptionPdu(function, 2);
        Write w;
        w.address = address;
        w.start = start;
        for (int i = 0; i < count; ++i)
            w.values.append(static_cast<quint16>(u8(pdu, 6 + 2 * i) * 256 + u8(pdu, 7 + 2 * i)));
        // Address 0 is a broadcast and writes to every address in order.
        const QList<int> targets = address != 0 ? QList<int>{address} : order_;
        int refused = 0;
        for (int a : targets) {
            // A refused address is skipped, while the other targets are still written.
            if (const int e = excepcionEscritura(a, start, w.values)) {
                refused = e;
                continue;
            }
            setRegisters(start, w.values, a);
            // Only a unicast write can report a new address.
            efectosEscritura(a, start, w.values, address != 0 ? nuevaDireccion : nullptr);
            applyEnergyClear(a, start, w.values);
        }
        // A refused unicast answers with the refusal code and is not logged in writes_.
        if (address != 0 && refused)
            return exceptionPdu(function, refused);
        writes_.append(w);
        // The answer echoes the function, start and count.
        return pdu.left(5);
    }
    return exceptionPdu(function, 1);
}

void SimulatedMeter::applyEnergyClear(int address, int start, const QVector<quint16>& values)
{
    // The offset of the clear register within the written block; the clear happens only when that
    // slot holds the trigger value.
    const int i = kEnergyClear - start;
    if (i < 0 || i >= values.size() || values[i] != kEnergyClearValue)
        return;
    for (int line = -1; line < 3; ++line)
        for (int magnitude = 0; magnitude < 6; ++magnitude)
            for (int month = 0; month < 13; ++month)
                for (int slot = 0; slot < 5; ++slot)
                    setEnergy(line, magnitude, month, slot, 0, address);
    // The three clock registers are copied as the date of the last clear.
    setRegisters(kLastEnergyClear, registerValues(kClock, 3, address), address);
}

void SimulatedMeter::handle(Stream& stream, const QByteArray& frame)
{
    // Every frame is logged and signalled before any check, including damaged frames and frames
    // for other meters.
    requests_.append(frame);
    emit requestReceived(frame);

    int address = 0;
    int transaction = 0;
    QByteArray pdu;
    if (stream.framing == Framing::Rtu) {
        const QByteArray body = frame.left(frame.size() - 2);
        // The RTU CRC is sent low byte first.
        const quint16 crc = static_cast<quint16>(u8(frame, frame.size() - 2) | (u8(frame, frame.size() - 1) << 8));
        if (CrcReferencia(body) != crc)
            return;  // a damaged request gets no answer, as on a real bus
        address = u8(frame, 0);
        pdu = body.mid(1);
    } else {
        // A protocol id other than 0 gets no answer.
        if (u8(frame, 2) != 0 || u8(frame, 3) != 0)
            return;
        transaction = u8(frame, 0) * 256 + u8(frame, 1);
        address = u8(frame, 6);
        pdu = frame.mid(7);
    }
    // Ignored frames consume no fault, but a broadcast that passes here does take one.
    if (address != 0 && !order_.contains(address))
        return;  // another meter's request

    Fault fault = standing_;
    if (!faults_.empty()) {
        fault = faults_.front();
        faults_.pop_front();
    }
    if (fault.silent)
        return;  // the request is lost on the way
    const int function = u8(pdu, 0);
    // A busy or refusing meter does not carry out the request.
    int nuevaDireccion = 0;
    // With an exception fault, answerPdu is not run, so a write is not stored and the address does
    // not move.
    QByteArray answer =
        fault.exception ? exceptionPdu(function, fault.exception) : answerPdu(address, pdu, &nuevaDireccion);
    if (address == 0)
        return;  // broadcast requests are never answered
    // Only a normal read answer is changed: a byte count of 4 becomes 6, and two zero bytes
    // follow.
    if (fault.wrongByteCount && u8(answer, 0) == 4) {
        answer[1] = static_cast<char>(u8(answer, 1) + 2);
        answer.append(word(0));
    }
    const int answerAddress = fault.wrongUnit ? address + 1 : address;
    QByteArray out;
    if (stream.framing == Framing::Rtu) {
        out.append(static_cast<char>(answerAddress));
        out.append(answer);
        out = ConCrc(out);
        // Inverts every bit of the last CRC byte.
        if (fault.badCrc)
            out[out.size() - 1] = static_cast<char>(~u8(out, out.size() - 1));
    } else {
        const int id = fault.wrongTransaction ? (transaction + 1) & 0xFFFF : transaction;
        // The header length counts the unit id byte plus the PDU.
        out = word(id) + word(0) + word(answer.size() + 1);
        out.append(static_cast<char>(answerAddress));
        out.append(answer);
    }
    if (fault.keep >= 0)
        out = out.left(fault.keep);
    out.append(fault.trailing);
    // A raw reply replaces everything built above, including keep and trailing.
    if (!fault.raw.isEmpty())
        out = fault.raw;
    // The request size goes in so that pacing covers both directions of the line.
    send(stream, out, fault, frame.size());
    // The meter answers a new address at the old one, then listens at the new one.
    if (nuevaDireccion != 0)
        moverDireccion(address, nuevaDireccion);
}

// ---- Programming -------------------------------------------------------------

bool SimulatedMeter::desbloqueado(int address) const
{
    return registerValue(kRegistroDesbloqueo, address) == deploy::kWriteKey;
}

int SimulatedMeter::excepcionEscritura(int address, int start, const QVector<quint16>& values) const
{
    auto covers = [&](int reg) { return start <= reg && reg < start + static_cast<int>(values.size()); };
    // A write of just the unlock register is always accepted, whatever its value.
    const bool soloDesbloqueo = start == kRegistroDesbloqueo && values.size() == 1;
    // If the write covers the unlock register, the value being written decides; otherwise the
    // value already stored decides.
    const bool abierto = covers(kRegistroDesbloqueo) ? values[kRegistroDesbloqueo - start] == deploy::kWriteKey
                                                     : desbloqueado(address);
    if (!soloDesbloqueo && !abierto)
        return kExcepcionBloqueada;
    if (covers(kRegistroDireccion)) {
        const int to = values[kRegistroDireccion - start];
        if (to < 1 || to > 247)
            return 3;  // illegal data value: not an address
    }
    return 0;
}

void SimulatedMeter::efectosEscritura(int address, int start, const QVector<quint16>& values, int* nuevaDireccion)
{
    auto covers = [&](int reg) { return start <= reg && reg < start + static_cast<int>(values.size()); };
    // Writing 0 to the sample count erases every stored sample of all four banks.
    if (covers(kRegistroMuestras) && values[kRegistroMuestras - start] == 0) {
        auto& m = mapOf(address);
        // Erases all keys in [first sample, first sample + 4·bank size).
        m.erase(m.lower_bound(kCurveFirstSample), m.lower_bound(kCurveFirstSample + 4 * kCurveBankSize));
    }
    if (nuevaDireccion && covers(kRegistroDireccion)) {
        const int to = values[kRegistroDireccion - start];
        // Writing the address the meter already has moves nothing.
        if (to != address)
            *nuevaDireccion = to;
    }
}

void SimulatedMeter::moverDireccion(int from, int to)
{
    // A move is refused when the source is gone or the target already exists.
    if (!maps_.contains(from) || order_.contains(to))
        return;  // another meter of the bus has it: both would answer
    maps_.insert(to, maps_.take(from));
    // The address keeps its position in order_.
    order_[order_.indexOf(from)] = to;
}

void SimulatedMeter::setLinePace(int baud, int bitsPerChar)
{
    // A baud of 0 turns pacing off.
    paceBaud_ = std::max(0, baud);
    paceBits_ = std::max(1, bitsPerChar);
}

qint64 SimulatedMeter::wireTimeUs(int bytes) const
{
    if (paceBaud_ <= 0)
        return 0;
    // Rounds up. For example, 21 bytes at 10 bits each on 9600 baud gives 210000000 / 9600 = 21875
    // µs.
    return (static_cast<qint64>(bytes) * paceBits_ * 1000000 + paceBaud_ - 1) / paceBaud_;
}

void SimulatedMeter::send(Stream& stream, const QByteArray& answer, const Fault& fault, int requestSize)
{
    // The piece count is clamped to between 1 and the answer size; an empty answer is sent as one
    // piece.
    const int pieces = std::max(1, std::min<int>(fault.pieces, std::max<int>(1, answer.size())));
    const int size = answer.size();
    // On a paced line the answer is complete once request and answer have crossed it.
    const qint64 pace = wireTimeUs(requestSize + size);
    qint64 delay = pace + 1000LL * fault.delayMs;
    for (int i = 0; i < pieces; ++i) {
        // Seven bytes in three pieces split at 0, 2, 4 and 7, giving pieces of 2, 2 and 3 bytes.
        const int from = size * i / pieces;
        const int to = size * (i + 1) / pieces;
        writeLater(stream, answer.mid(from, to - from), delay);
        if (i + 1 < pieces)
            delay += 1000LL * fault.gapMs;
    }
    if (!fault.late.isEmpty())
        writeLater(stream, fault.late, delay + 1000LL * std::max(1, fault.lateMs));
}

void SimulatedMeter::writeLater(Stream& stream, const QByteArray& piece, qint64 programUs)
{
    // With no delay the bytes are written at once, inside the current call.
    if (programUs <= 0) {
        writeTo(stream, piece);
        return;
    }
    // A timer to a whole millisecond before the end (the event loop may wake up to a
    // millisecond late), then a short sleep to the microsecond: a paced answer must
    // not leave late, or the line would look slower than it is.
    const qint64 realUs = std::max<qint64>(1, std::llround(programUs / platform::timeScale()));
    QElapsedTimer since;
    since.start();
    // Through QPointer, a socket deleted in the meantime is skipped. The pty is written through
    // whatever stream is current when the timer fires.
    QPointer<QTcpSocket> socket = stream.socket;
    const bool pty = !stream.socket;
    QTimer::singleShot(static_cast<int>(std::max<qint64>(0, realUs / 1000 - 1)), Qt::PreciseTimer, this,
                       [this, socket, pty, piece, since, realUs] {
                           platform::sleepPrecisely(realUs * 1000 - since.nsecsElapsed());
                           if (pty) {
                               if (ptyStream_)
                                   writeTo(*ptyStream_, piece);
                           } else if (socket) {
                               socket->write(piece);
                               socket->flush();
                           }
                       });
}

void SimulatedMeter::writeTo(Stream& stream, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    if (stream.socket) {
        stream.socket->write(bytes);
        stream.socket->flush();
        return;
    }
    if (ptyMaster_ < 0)
        return;
    // Keeps writing on EAGAIN or EINTR until every byte has gone out; any other error stops the
    // loop.
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(ptyMaster_, bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<int>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
}

}  // namespace quelvo::test
