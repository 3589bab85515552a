#pragma once
// The settings file quelvo.INI: one-key access and the communication settings
// read at start-up.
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

// One key of the program's own settings file (Programa::FicheroIni).
QString LeerIni(const QString& section, const QString& key);
// Writes one key of the program's settings file; false when the write failed.
bool EscribirIni(const QString& section, const QString& key, const QString& value);
// One key of any file in INI syntax.
QString LeerIniFichero(const QString& section, const QString& key, const QString& path);
bool EscribirIniFichero(const QString& section, const QString& key, const QString& value, const QString& path);

// The text cut to width characters or padded with blanks on the right to width.
QString TextoAncho(const QString& texto, int ancho);

// Lookup server address used when section DNS holds none of 5 to 40 characters.
QString DireccionDnsPorDefecto();

// Fills programa().Configuracion and programa().PreciosTarifa from the settings file.
void LeerConfiguracion();

}  // namespace quelvo::core
