#pragma once
// Connection test and bus search of the record editor: both ask meters for
// their model code (input register 537) over the link the editor's fields
// describe. The logic takes the sender and the lookup as functions, so it runs
// against the real link in the program and in tests; it returns what to tell
// and the editor shows it.
#include "comms/exchange.h"
#include "core/meter_kinds.h"
#include "platform/dialogs.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quelvo::records {

// The request of both: function 4, start register 537, one register.
QByteArray PeticionModelo();

// Values read from the editor when a run starts.
struct DatosConexion {
    int direccion = 0;
    int puerto = 0;
    core::TipoConexion conexion = core::TipoConexion::Ninguna;
    QString host;      // trimmed IP text; the IMEI for kind 5
    QString config;    // serial settings text, e.g. "9600,N,8,1"
    int modelo = 0;    // model index (test only)
};

// Signature of the request sender (comms::Enviar).
using FuncionEnviador = std::function<comms::ResultadoEnvio(int eq, int ord, const QByteArray& datos, int puerto,
                                                            const QString& config, core::TipoConexion tipo,
                                                            const QString& ip)>;
// Signature of the IMEI lookup (comms::SolicitarDatosDnsZelmo).
using FuncionConsultaDns = std::function<int(QString& ip, int& puerto, QString& respuesta)>;
// The status line of the editor.
using FuncionMensa = std::function<void(const QString&)>;

// The real sender and lookup of the program.
FuncionEnviador EnviadorPrograma();
FuncionConsultaDns ConsultaDnsPrograma();

// Status text when an answer passed the sender but holds no model code.
inline const QString kRespuestaIncompleta = QStringLiteral("Respuesta incompleta");

// Outcome of a connection test: the one message box to show.
struct ResultadoTest {
    int resultado = comms::kResultadoExito;  // sender's result (or a failure after a failed lookup)
    int codigo = -1;            // model code read, -1 when none
    platform::BoxIcon icono = platform::BoxIcon::Critical;
    QString texto;
};

// Runs the test: for kind 5 the lookup first, then the request to the meter.
// A failed exchange, and an answer without the two bytes of a model code, are
// communication failures (L065); only a complete answer is checked against the
// model index (L064, L467..L468, L469..L470).
ResultadoTest EjecutarTest(const DatosConexion& datos, const FuncionEnviador& enviar,
                           const FuncionConsultaDns& consultar, const FuncionMensa& mensa);

// Outcome of a bus search.
struct ResultadoBusqueda {
    QString encontrados;     // "n(code), " per meter that answered
    QString noEncontrados;   // "n, " per silent address
    QString incidencias;     // "n, " per wrong, short or refused answer
    QString aviso;           // box told first when the port, connection or lookup failed; else empty
    QString resumen;         // the summary box text
    bool puertoNoAbierto = false;
    bool cancelada = false;
    int preguntadas = 0;     // addresses asked
};

// Asks every address from the start address to 247, one after another, and
// stops after the address during which `cancelar` became true, or at once when
// the port or connection does not open (then `aviso` is L065, to be shown
// before the summary). `cancelar` is looked at after each address only. For
// kind 5 the IMEI is looked up once before the first address; a failed lookup
// ends the search like a connection that does not open (its `aviso` adds the
// lookup's status text).
ResultadoBusqueda EjecutarBusqueda(const DatosConexion& datos, const FuncionEnviador& enviar,
                                   const FuncionConsultaDns& consultar, const FuncionMensa& mensa,
                                   const bool& cancelar);

}  // namespace quelvo::records
