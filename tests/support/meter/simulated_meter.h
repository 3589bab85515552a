#pragma once
// A simulated meter (or several on one bus) for tests: a register map served with
// Modbus functions 4 (read) and 16 (write, echoed), faults on demand, reachable
// over a pseudo-terminal (RTU), over TCP with RTU framing and over TCP with Modbus
// TCP framing (a gateway). It runs in the caller's event loop (socket notifiers
// and a TCP server), so a test needs no threads: the program's waits let it answer.
//
//   quelvo::test::SimulatedMeter meter;          // address 1, model code 8421
//   core::EscribirIni("PUERTOS", "COM7", meter.openPty());   // serial kinds, port 7
//   quint16 port = meter.listenTcpRtu();         // kinds 2 and 5, host "127.0.0.1"
//   quint16 gw = meter.listenModbusTcp();        // kind 4 (gateway)
//   meter.pushFault(Fault::busy());              // the next request gets exception 6
//   meter.setRegisters(8192, {...});             // anything
//   meter.setCurveHeader(15, 9000, 96, {24, 10, 27, 3, 15, 0});  // load curve
//   meter.setCurveBank(0, samples);              // oldest first, 0xFFFF = missing
//   meter.setDaylightSaving(2020, SimulatedMeter::europeanDaylightSaving(2020));
//   meter.setEnergy(-1, 0, 0, 0, 123456);        // whole meter, active total, current, total
// (programa().FicheroIni must name a settings file of the test's own first.)
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>
#include <deque>
#include <map>
#include <memory>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace quelvo::test {

// What the meter does to its next answer. Fields combine; the factories give the
// usual cases.
struct Fault {
    bool silent = false;          // no answer at all
    int exception = 0;            // answer with this exception code instead
    bool badCrc = false;          // RTU: last CRC byte inverted
    int keep = -1;                // send only the first `keep` bytes of the answer
    QByteArray trailing;          // bytes appended after the answer
    QByteArray raw;               // send these bytes instead of the answer
    int pieces = 1;               // split the answer into this many writes
    int gapMs = 0;                // program ms between pieces
    int delayMs = 0;              // program ms before the answer (or its first piece)
    bool wrongTransaction = false;  // Modbus TCP: transaction id + 1
    bool wrongUnit = false;         // answer from address / unit + 1
    bool wrongByteCount = false;    // read answer claims one register more and carries it
    QByteArray late;              // bytes sent on their own after the answer (a late echo,
    int lateMs = 0;               // noise of the line) lateMs program ms after its last piece

    static Fault none() { return {}; }
    static Fault silence() { Fault f; f.silent = true; return f; }
    static Fault busy() { return exceptionCode(6); }
    static Fault exceptionCode(int code) { Fault f; f.exception = code; return f; }
    static Fault crc() { Fault f; f.badCrc = true; return f; }
    static Fault truncated(int keepBytes) { Fault f; f.keep = keepBytes; return f; }
    static Fault trailingBytes(const QByteArray& extra) { Fault f; f.trailing = extra; return f; }
    static Fault rawAnswer(const QByteArray& bytes) { Fault f; f.raw = bytes; return f; }
    static Fault split(int n, int gap = 5) { Fault f; f.pieces = n; f.gapMs = gap; return f; }
    static Fault delayed(int ms) { Fault f; f.delayMs = ms; return f; }
    static Fault otherTransaction() { Fault f; f.wrongTransaction = true; return f; }
    static Fault otherUnit() { Fault f; f.wrongUnit = true; return f; }
    static Fault byteCount() { Fault f; f.wrongByteCount = true; return f; }
    static Fault lateBytes(const QByteArray& bytes, int ms) { Fault f; f.late = bytes; f.lateMs = ms; return f; }
};

class SimulatedMeter : public QObject {
    Q_OBJECT
public:
    // Default register contents of a new address: instantaneous values of a
    // three-phase load at 70..98 (kInstantaneas), firmware 2.601 at 536, model
    // code at 537, ratios 1 at 539/540, relay block 627..635 (time 5, max current
    // 60, states 629..631 0xFF00 = closed, reset modes 632..634 = 1, 635 = 0), and
    // every energy bank filled with energyValue().
    static constexpr quint16 kDefaultModelCode = 8421;
    static constexpr quint16 kDefaultFirmware = 0x2601;
    // Registers 70..98: voltages L1..L3 (V x 10), voltages between lines,
    // currents (A x 100), active, reactive and apparent powers L1..L3 and total
    // (kW, kvar, kVA x 100, the reactive L2 negative), power factors (x 1000, L3
    // capacitive), frequency (Hz x 100) and the angles of L1..L3 (degrees x 100).
    static constexpr int kPrimerInstantaneo = 70;
    static constexpr quint16 kInstantaneas[29] = {
        2301, 2298, 2305, 3985, 3980, 3990,          // 70..75
        523,  498,  511,                             // 76..78
        120,  115,  118,  353,                       // 79..82 active
        25,   0xFFF4, 30, 43,                        // 83..86 reactive (L2 = -12)
        123,  116,  122,  361,                       // 87..90 apparent
        980,  990,  64587, 985,                      // 91..94 power factor
        5000,                                        // 95 frequency
        0,    12000, 24000,                          // 96..98 angles
    };

    // ---- Energy banks ------------------------------------------------------
    // Six magnitudes (0 active total, 1 active import, 2 active export, 3..5 the
    // same reactive) for the whole meter (line -1) and for each line 0..2 of a 3x1
    // meter. Month 0 is the current period, 1..12 the monthly closures back; each
    // holds five 32-bit numbers, high word first (slot 0 the total, 1..4 the
    // tariffs), in Wh or varh.
    //   whole meter: 0x2000 + 0x100 x magnitude + 16 x month + 2 x slot
    //   line L:      0x2600 + 0x600 x L + 0x100 x magnitude + 16 x month + 2 x slot
    static int energyRegister(int line, int magnitude, int month, int slot);
    // The default content: distinct in every line, magnitude, month and slot, and
    // readable in kWh: (line + 1) x 10^8 + magnitude x 10^7 + month x 10^5 +
    // slot x 10^4 + 567 (line 2, magnitude 5, month 12, slot 4 is 351240567).
    static quint32 energyValue(int line, int magnitude, int month, int slot);
    void setEnergy(int line, int magnitude, int month, int slot, quint32 value, int address = 0);
    quint32 energy(int line, int magnitude, int month, int slot, int address = 0) const;

    explicit SimulatedMeter(int address = 1, quint16 modelCode = kDefaultModelCode, QObject* parent = nullptr);
    ~SimulatedMeter() override;

    // ---- Bus: several meters answering on one link -----------------------
    void addAddress(int address, quint16 modelCode = kDefaultModelCode);
    void removeAddress(int address);
    QList<int> addresses() const;
    int firstAddress() const;

    // ---- Register map (per address; address 0 names the first address) ---
    void setRegister(int reg, quint16 value, int address = 0);
    void setRegisters(int start, const QVector<quint16>& values, int address = 0);
    // Big-endian bytes from `start` on (an odd last byte fills the high half).
    void setBytes(int start, const QByteArray& bytes, int address = 0);
    void setFloat(int start, float value, int address = 0);  // two registers
    void setLong(int start, qint32 value, int address = 0);  // two registers
    quint16 registerValue(int reg, int address = 0) const;
    QVector<quint16> registerValues(int start, int count, int address = 0) const;
    QByteArray bytes(int start, int count, int address = 0) const;  // big-endian

    // ---- Load curve -------------------------------------------------------
    // Registers 0x4000..0x4005: period (minutes), capacity, samples recorded, and
    // the newest sample's time as bytes year (two digits), month, day, hour,
    // minute, second.
    static constexpr int kCurveHeader = 0x4000;
    static constexpr int kCurveFirstSample = 0x4006;  // bank b starts 9000 x b further on
    static constexpr int kCurveBankSize = 9000;
    static constexpr quint16 kMissingSample = 0xFFFF;
    // Sample `i` (oldest first) of bank `bank` of the test curve that the process's
    // --curve option loads: every 97th not recorded, the others (7i + bank) mod 5000.
    static constexpr quint16 testCurveSample(int i, int bank)
    {
        return static_cast<quint16>(i % 97 == 0 ? kMissingSample : (i * 7 + bank) % 5000);
    }
    void setCurveHeader(int period, int capacity, int recorded, std::array<int, 6> newest, int address = 0);
    // The samples of bank `bank` (magnitude 0..3, or line 0..2 of a 3x1 meter),
    // oldest first, from the bank's first register on.
    void setCurveBank(int bank, const QVector<quint16>& samples, int address = 0);
    // Register 536 (the 3x1 curve needs 0x2601 or later).
    void setFirmware(quint16 firmware, int address = 0);

    // One row of the daylight-saving table: day, month, hour and minute of the
    // change to summer time, then of the change to winter time.
    struct DaylightSavingRow {
        std::array<quint8, 4> summer{};
        std::array<quint8, 4> winter{};
    };
    // Register 767 (first year - 2000) and the rows from register 768 on, eight
    // bytes a row (at most 25 rows; missing rows read as zeros).
    void setDaylightSaving(int firstYear, const QVector<DaylightSavingRow>& rows, int address = 0);
    // 25 rows of the European rule from firstYear on: last Sunday of March at
    // 02:00, last Sunday of October at 03:00.
    static QVector<DaylightSavingRow> europeanDaylightSaving(int firstYear);

    // ---- Display, events, prepayment ------------------------------------
    // The display program from register 2000: one byte a page, 255 for an empty
    // position (`pages` is padded with 255 to `positions`).
    static constexpr int kDisplayProgram = 2000;
    void setDisplayProgram(const QByteArray& pages, int positions = 30, int address = 0);
    // Register 641: 0 energies shown in kWh, 1 in MWh.
    static constexpr int kDisplayUnit = 641;
    // The event record of a kind (0 voltage, 1..3 current) and line 0..2: the
    // value, then the meter date as year (two digits), month, day, hour, minute,
    // second, at 1040 / 1088 / 1136 / 1200 + 16 x line.
    static int eventRegister(int kind, int line);
    void setEventRecord(int kind, int line, quint16 value, std::array<int, 6> date, int address = 0);
    // Prepaid balance of a line 0..2 (registers 256 + 2 x line) and its history of
    // five increments (from 272 + 25 x line): value, then the meter date; an entry
    // whose year is 255 is empty, and missing entries are empty.
    struct PrepaymentEntry {
        qint32 value = 0;
        std::array<int, 6> date{255, 0, 0, 0, 0, 0};
    };
    void setPrepayment(int line, qint32 balance, const QVector<PrepaymentEntry>& history, int address = 0);

    // ---- Programming -------------------------------------------------------
    // As a real meter, it refuses every write (exception kExcepcionBloqueada,
    // nothing changes) until register 513 holds the build's write key
    // (QUELVO_WRITE_KEY); a write to 513 itself is always taken. Writes then
    // act on the map as on a meter: a new Modbus address (528, 1..247) moves the
    // meter there once the write is answered, so it no longer answers at the old
    // one (an address outside 1..247 is refused with exception 3); 0 samples
    // recorded (0x4002) empties the load curve's banks.
    static constexpr int kRegistroDesbloqueo = 513;
    static constexpr int kRegistroDireccion = 528;
    static constexpr int kRegistroMuestras = kCurveHeader + 2;
    static constexpr int kExcepcionBloqueada = 1;  // the function is not allowed in this state
    bool desbloqueado(int address = 0) const;

    // ---- Clears a write sets off ------------------------------------------
    // 0xFF00 into register 624 zeroes every energy bank and stamps registers
    // 1024..1026 with the meter's clock (544..546). (An event is cleared by the
    // write itself: 0 into the first register of its record; the date stays.)
    static constexpr int kEnergyClear = 624;
    static constexpr quint16 kEnergyClearValue = 0xFF00;
    static constexpr int kLastEnergyClear = 1024;
    static constexpr int kClock = 544;

    // ---- Faults, consumed one per request that reaches a served address ---
    void pushFault(const Fault& fault);
    void pushFaults(std::initializer_list<Fault> faults);
    // Used once the queue is empty (default: none).
    void setStandingFault(const Fault& fault);
    void clearFaults();
    int pendingFaults() const;

    // ---- Line speed -------------------------------------------------------
    // Paces every answer as a serial line of `baud` bits a second would: the
    // answer leaves when the request and the answer would both have crossed the
    // wire, `bitsPerChar` bits a byte (10 for 8N1, 11 for 8E1), on the program's
    // clock. A fault's own delay comes on top. 0 turns pacing off.
    void setLinePace(int baud, int bitsPerChar = 10);
    // Microseconds that `bytes` bytes take on the paced line (0 when not paced).
    qint64 wireTimeUs(int bytes) const;

    // ---- Transports -------------------------------------------------------
    // A pseudo-terminal pair; returns the device path a serial port opens.
    QString openPty();
    QString ptyPath() const { return ptyPath_; }
    // Listens on 127.0.0.1, port 0; returns the port.
    quint16 listenTcpRtu();
    quint16 listenModbusTcp();
    // Closes every TCP connection (the servers keep listening).
    void dropConnections();
    void close();

    // ---- What the meter saw ----------------------------------------------
    struct Write {
        int address = 0;
        int start = 0;
        QVector<quint16> values;
    };
    QList<QByteArray> requests() const { return requests_; }  // whole frames as received
    int requestCount() const { return requests_.size(); }
    QList<Write> writes() const { return writes_; }  // the writes it took, in order
    int connectionsAccepted() const { return connections_; }
    void clearLog();

signals:
    void requestReceived(const QByteArray& frame);

private:
    enum class Framing { Rtu, Tcp };
    struct Stream;

    void onPtyReadable();
    void onNewConnection(QTcpServer* server, Framing framing);
    void consume(Stream& stream);
    bool takeRtuFrame(QByteArray& buffer, QByteArray& frame);
    bool takeTcpFrame(QByteArray& buffer, QByteArray& frame);
    QByteArray answerPdu(int address, const QByteArray& pdu, int* nuevaDireccion);
    // Programming: the enable check and what a taken write does besides storing
    // its values (the address move waits for the answer: `nuevaDireccion`).
    int excepcionEscritura(int address, int start, const QVector<quint16>& values) const;  // 0: taken
    void efectosEscritura(int address, int start, const QVector<quint16>& values, int* nuevaDireccion);
    void moverDireccion(int from, int to);
    void handle(Stream& stream, const QByteArray& frame);
    void send(Stream& stream, const QByteArray& answer, const Fault& fault, int requestSize);
    void writeLater(Stream& stream, const QByteArray& piece, qint64 programUs);
    void writeTo(Stream& stream, const QByteArray& bytes);
    void applyEnergyClear(int address, int start, const QVector<quint16>& values);
    std::map<int, quint16>& mapOf(int address);
    const std::map<int, quint16>* mapOf(int address) const;

    QList<int> order_;
    QHash<int, std::map<int, quint16>> maps_;
    std::deque<Fault> faults_;
    Fault standing_;
    QList<QByteArray> requests_;
    QList<Write> writes_;
    int connections_ = 0;
    int paceBaud_ = 0;
    int paceBits_ = 10;

    int ptyMaster_ = -1;
    int ptySlaveHold_ = -1;
    QString ptyPath_;
    QSocketNotifier* ptyNotifier_ = nullptr;
    std::unique_ptr<Stream> ptyStream_;

    QTcpServer* rtuServer_ = nullptr;
    QTcpServer* tcpServer_ = nullptr;
    std::map<QTcpSocket*, std::unique_ptr<Stream>> sockets_;
};

}  // namespace quelvo::test
