#pragma once
// The configuration registers of a simulated meter of each model: identity and
// settings, clock, load-curve header, ratios, relays, events, day tables,
// holidays, daylight-saving table, prepayment, display unit and serial number.
// The values are chosen so that every decoded field differs from the others and
// from the entry a reset would show:
//
//   528..537  address = the meter's, 4800 (2), O,8,1 (1), V3P3 (1), 127 V. (3),
//             10 A. (2), status 0x1080 (bits 7 and 12), firmware 0x2601, model
//   526       serial number 1234567
//   539, 540  ratios 110 and 40
//   544       clock: see SetMeterClock (default 24/03/31 02:30:15)
//   0x4000    period 15, capacity 4320, samples 1234, last sample 24/03/31 02:15:00
//   625..628  single relay of model 8423: off, key and Modbus (2), 30 s, 63 A
//   627..635  relay block of the 3x1 meters: 7 s, 45 A, on/off/on, modes 3, 2, 1
//   641       display unit 1 (MWh/Mvarh)
//   256..261  balances 123456, -1500, 0 W; 272, 297, 322 histories
//   1024      last energy clear 01/12/23 10:20:30
//   1040..    single-phase events 230.5 V, 12.34 A, 45.67 kW, 8.90 kvar, 7
//   1184, 1248, 1264  demands 1234 and 567, voltage loss 3
//   592..736  day table t: "0t:00 - T3", "08:(5t) - T1", a free group, a group
//             of tariff 7, "22:30 - T2"
//   2048..    month m: "**mm01" and "24mm(m+10)"
//   766..867  daylight-saving table from 2024: row r summer (31 - r % 7)/03 02:00,
//             winter (27 - r % 7)/10 03:00
#include "simulated_meter.h"

#include <QDateTime>

namespace quelvo::test {

// Fills the registers for the meter at `address` (0: its first address) reporting
// `modelCode`; the address register holds that meter's address.
void SetConfigurationRegisters(SimulatedMeter& meter, quint16 modelCode, int address = 0);

// Puts a clock time into registers 544..546 (two-digit year).
void SetMeterClock(SimulatedMeter& meter, const QDateTime& when, int address = 0);

}  // namespace quelvo::test
