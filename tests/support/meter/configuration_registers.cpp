/*
 * Fills a simulated meter's configuration registers with fixed test values for one address. Two
 * small helpers pack byte lists and six-byte dates; setBytes packs each pair of bytes into one
 * register, high byte first. SetMeterClock and SetConfigurationRegisters write the same clock
 * registers (544..546), so whichever is called last sets the clock.
 */
#include "configuration_registers.h"

namespace quelvo::test {

namespace {

// Only the low 8 bits of each value are kept, so -250 shifted right still yields single bytes and
// 255 stays 0xFF.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v & 0xFF));
    return b;
}

// Six bytes fill three registers; for example (24,3,31,2,30,15) becomes 0x1803, 0x1F02 and 0x1E0F.
QByteArray date(int yy, int mo, int dd, int hh, int mi, int ss)
{
    return bytesOf({yy, mo, dd, hh, mi, ss});
}

// One entry of an increment history: a signed value and its date.
QByteArray increment(qint32 value, const QByteArray& when)
{
    // Each entry is the 32-bit value, big-endian, followed by the six date bytes: 10 bytes. Five
    // entries make 50 bytes, which is 25 registers and exactly the 25-register stride per line
    // used below.
    const auto u = static_cast<quint32>(value);
    return bytesOf({static_cast<int>(u >> 24), static_cast<int>(u >> 16), static_cast<int>(u >> 8),
                    static_cast<int>(u)}) +
           when;
}

}  // namespace

void SetMeterClock(SimulatedMeter& meter, const QDateTime& when, int address)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // The year is kept to two digits, so 2024 is stored as 24.
    meter.setBytes(544, date(d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()), address);
}

void SetConfigurationRegisters(SimulatedMeter& meter, quint16 modelCode, int address)
{
    // Address 0 stands for the meter's first address, and register 528 receives that concrete
    // number.
    const int own = address == 0 ? meter.firstAddress() : address;
    meter.setRegisters(526, {0x0012, 0xD687}, address);
    meter.setRegisters(528, {static_cast<quint16>(own), 2, 1, 1, 3, 2, 0, 0x1080, 0x2601, modelCode}, address);
    meter.setRegisters(539, {110, 40}, address);
    meter.setBytes(544, date(24, 3, 31, 2, 30, 15), address);
    meter.setRegisters(0x4000, {15, 4320, 1234}, address);
    meter.setBytes(0x4003, date(24, 3, 31, 2, 15, 0), address);
    // Model 8423 gets the single relay at 625..628; every other model gets the relay block at
    // 627..635.
    if (modelCode == 8423)
        meter.setRegisters(625, {0, 2, 30, 63}, address);
    else
        meter.setRegisters(627, {7, 45, 0xFF00, 0, 0xFF00, 3, 2, 1, 0}, address);
    meter.setRegister(641, 1, address);

    meter.setLong(256, 123456, address);
    meter.setLong(258, -1500, address);
    meter.setLong(260, 0, address);
    meter.setRegisters(262, {1, 2, 3}, address);
    for (int line = 0; line < 3; ++line) {
        QByteArray history = increment(1000 * (line + 1), date(24, 1, 2, 3, 4, 5)) +
                             increment(-250, date(24, 2, 3, 4, 5, 6)) +
                             increment(123456789, date(24, 3, 4, 5, 6, 7)) + increment(9, date(255, 1, 1, 0, 0, 0)) +
                             increment(-77, date(24, 4, 5, 6, 7, 8));
        meter.setBytes(272 + 25 * line, history, address);
    }

    meter.setBytes(1024, date(23, 12, 1, 10, 20, 30), address);
    const int monoValues[5] = {2305, 1234, 4567, 890, 7};
    for (int n = 0; n < 5; ++n) {
        meter.setRegister(1040 + 16 * n, static_cast<quint16>(monoValues[n]), address);
        meter.setBytes(1041 + 16 * n, date(24, 2, 10 + n, 11, 12, 13), address);
    }
    meter.setRegister(1184, 1234, address);
    meter.setBytes(1185, date(24, 2, 20, 8, 15, 0), address);
    meter.setRegister(1248, 567, address);
    meter.setBytes(1249, date(24, 2, 21, 9, 30, 0), address);
    meter.setRegister(1264, 3, address);
    meter.setBytes(1265, date(24, 2, 22, 23, 59, 59), address);

    const int tables[8] = {592, 608, 656, 672, 688, 704, 720, 736};
    for (int t = 0; t < 8; ++t) {
        // The 15 table bytes are padded to 24 bytes (12 registers), so each table fits within the
        // 16-register spacing of its start addresses.
        QByteArray table = bytesOf({t, 0, 3, 8, 5 * t, 1, 0, 0, 0, 12, 0, 7, 22, 30, 2});
        table.append(QByteArray(24 - table.size(), '\0'));
        meter.setBytes(tables[t], table, address);
    }
    for (int m = 1; m <= 12; ++m) {
        // Each month is padded to 50 bytes (25 registers), which fits within the 32-register
        // stride from 2048.
        QByteArray month = bytesOf({1, 255, 0, 24, m + 10, 24});
        month.append(QByteArray(50 - month.size(), '\0'));
        meter.setBytes(2048 + 32 * (m - 1), month, address);
    }

    // Register 767 holds the first year less 2000, as setDaylightSaving also writes it, so 24
    // stands for 2024.
    meter.setRegisters(766, {1, 24}, address);
    QByteArray rows;
    for (int r = 0; r < 25; ++r)
        rows.append(bytesOf({31 - r % 7, 3, 2, 0, 27 - r % 7, 10, 3, 0}));
    meter.setBytes(768, rows, address);
}

}  // namespace quelvo::test
