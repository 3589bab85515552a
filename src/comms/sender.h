#pragma once
// The request sender of the main program: the one entry point through which the
// windows send one Modbus request (kFuncionLectura or kFuncionEscritura) to one
// meter and get its answer. It chooses the transport by connection kind (serial
// RTU, TCP with RTU framing, or a gateway in Modbus TCP framing), opens or reuses
// the link, and runs the shared exchange core (exchange.h) with the program's
// table of texts (L376..L387, "Enviando Datos" on success).
//
// The structured entry point is Enviar: a ResultadoEnvio with the result code
// (kResultadoExito, kResultadoFallo, kResultadoOcupado, kResultadoSinPuerto), the
// cause of the last try, the data bytes of a read answer and the status text.
// Callers decide by code and cause, never by the text.
//
// EnviarPor runs over a given link with given timings; the rest are the
// program-wide forms, which use the program's link and read the timings from the
// communication settings (program_link.cpp).
#include "comms/exchange.h"
#include "core/meter_kinds.h"

#include <QByteArray>
#include <QString>

namespace quelvo::core {
struct ConfiguracionComunicaciones;
}

namespace quelvo::comms {

class Enlace;

inline const QString kTextoAperturaPuerto = QStringLiteral("Apertura Puerto");
inline const QString kTextoEnviandoDatos = QStringLiteral("Enviando Datos");

// Where a request goes.
struct DestinoEnvio {
    core::TipoConexion tipo = core::TipoConexion::Serie;
    int puerto = 0;        // COM port number, or TCP port for the network kinds
    QString ConfigPuerto;  // serial settings text ("9600,N,8,1"), serial kinds only
    QString ip;            // host for the network kinds
};

// Timings by connection kind: the TCP settings for the network kinds, the modem
// settings while a modem call is up, the serial settings otherwise.
TiemposEnlace TiemposPorConexion(core::TipoConexion tipo, const core::ConfiguracionComunicaciones& c,
                                 bool modemConectado);

// The program's texts for an exchange in this framing.
TextosEnvio TextosPrograma(Entramado entramado);

// One request over `enlace`: RTU framing over the serial port or a TCP
// connection, Modbus TCP framing to a gateway.
ResultadoEnvio EnviarPor(Enlace& enlace, const TiemposEnlace& tiempos, int eq, int ord, const QByteArray& datos,
                         const DestinoEnvio& destino);

// ---- Program-wide: the program's link and settings ----------------------------

ResultadoEnvio Enviar(int eq, int ord, const QByteArray& datos, int puerto, const QString& ConfigPuerto,
                      core::TipoConexion tipo, const QString& ip);

// The timings of a connection kind from the program's settings and modem state.
TiemposEnlace TiemposPorConexion(core::TipoConexion tipo);

}  // namespace quelvo::comms
