#pragma once
// The communication settings of quelvo.INI as the program keeps them (plain
// data; settings.h reads them from the file).
#include <QString>

namespace quelvo::core {

// Communication, modem, CSV and lookup-server settings. Numeric fields hold
// signed 16-bit values (the lookup port 1..65535). Text fields have fixed widths
// (MODEMRESET and MODEMCOLGAR 10, MODEMCONFIG1/2 20, DNSDIR 40): longer values
// are cut and shorter ones padded with blanks, so users trim them.
struct ConfiguracionComunicaciones {
    int ASDU0 = 2000;  // serial: answer time-out, ms
    int ASDU1 = 500;   // serial: pause between attempts, ms
    int ASDU2 = 2;     // serial: attempts
    int ASDUDTR = 0;
    int ASDURTS = 0;
    int TCP0 = 5;      // TCP connect wait, units of 0.864 s
    int TCP1 = 2000;   // TCP and gateway: answer time-out, ms
    int TCP2 = 500;    // TCP and gateway: pause between attempts, ms
    int TCP3 = 2;      // TCP and gateway: attempts
    int MODEMTIEMPO = 40;     // dial wait, s
    int MODEMMARCACION = 0;   // 0 ATDT, 1 ATDP, 2 ATD
    QString MODEMRESET;       // text 10
    QString MODEMCOLGAR;      // text 10
    QString MODEMCONFIG1;     // text 20
    QString MODEMCONFIG2;     // text 20
    int MODEMASDU0 = 2000;
    int MODEMASDU1 = 500;
    int MODEMASDU2 = 2;
    int CSV0 = 0;  // field separator, index into Separadores
    int CSV1 = 0;  // decimal separator
    int CSV2 = 0;  // date separator
    int CSV3 = 0;  // time separator
    QString DNSDIR;       // lookup server address, text 40
    int DNSPORT = 9115;   // lookup server port
};

// ".;,/:-*\" and a tab: the CSV separator characters by index 0..8.
inline const QString kSeparadores = QStringLiteral(".;,/:-*\\\t");

}  // namespace quelvo::core
