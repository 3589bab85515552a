#pragma once
// The settings file quelvorele.INI beside the program: section CONFIG with the
// connection of the one meter the tool talks to (IP, PO, CO, EQ).
#include <QString>

namespace quelvo::relaytool {

inline const QString kSeccionConfig = QStringLiteral("CONFIG");
inline const QString kIpPorDefecto = QStringLiteral("192.168.0.1");

struct AjustesRele {
    QString ip = kIpPorDefecto;  // IP of the meter or gateway
    int puerto = 2;              // PO: COM number or TCP port, 1..65535
    int conexion = 0;            // CO: 0 serial, 1 TCP/IP, 2 gateway
    int equipo = 1;              // EQ: Modbus address, 1..300
};

// Reads the four keys; a missing, invalid or out-of-range key takes its default
// (an out-of-range CO becomes 2, gateway; a missing one reads as 0, serial).
AjustesRele CargarAjustes(const QString& fichero);

// Writes IP, PO, CO and EQ in that order, unchecked, as the window holds them.
// False when a write failed; razon (when given) then holds the system's words
// for the first failure.
bool GrabarAjustes(const QString& fichero, const QString& ip, const QString& puerto, int conexion,
                   const QString& equipo, QString* razon = nullptr);

}  // namespace quelvo::relaytool
