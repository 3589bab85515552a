#pragma once
// The request-table runner: the one routine through which every window that talks
// to a meter with a list of requests (configuration, energies, load curves,
// display pages, events, prepayment, factory) runs that list.
//
// A table is plain data (rows of function, request data, answer tag and status
// text). One run sends the rows in order through the request sender, shows
// progress and status through the window's VistaEnvio, hands each answer to the
// window's decoder and pauses before every row but the first: PausaEscritura
// before a write row, PausaLectura before any other. The window's controls change
// at once, but during a run it paints only a few times a second and only inside
// the waits, so a row is sent as soon as its pause ends. It stops at the first row
// that fails, with the communication-failure box, and answers true only when
// every row succeeded.
//
// What differs from window to window is told by ParametrosEnvio; the sender, the
// connection values, the pause and the boxes' title come in ServiciosEnvio, so a
// test runs the runner without a window and with a sender of its own.
#include "comms/lookup.h"
#include "comms/rtu_frame.h"
#include "comms/sender.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace quelvo::core {
struct EquipoMostrado;
}

namespace quelvo::comms {

// ---- Tables -------------------------------------------------------------------

// Answer tags the runner handles itself; every other tag goes to the decoder.
inline constexpr int kIdRespuestaEspera = 98;     // a write after which the meter needs a while
inline constexpr int kIdRespuestaSinDatos = 99;   // nothing to decode
// How long a row tagged kIdRespuestaEspera waits after its answer.
inline constexpr int kEsperaIdRespuesta = 1000;

struct FilaPeticion {
    int funcion = kFuncionLectura;  // kFuncionLectura or kFuncionEscritura
    QByteArray datos;               // request data (DatosLectura, DatosEscritura)
    int IdRespuesta = kIdRespuestaSinDatos;  // answer tag: selects the decoder's branch
    QString estado;                 // status text shown while the row is out
    bool secreto = false;           // written values the trace must not show (a key, a password)
};
using TablaPeticiones = std::vector<FilaPeticion>;

// A function-4 row: `cuenta` registers from `registro`.
FilaPeticion FilaLectura(int registro, int cuenta, int IdRespuesta, const QString& estado = {});
// A function-16 row writing `valores` (two bytes a register) from `registro`.
FilaPeticion FilaEscritura(int registro, const QByteArray& valores, int IdRespuesta = kIdRespuestaSinDatos,
                           const QString& estado = {});

// ---- One request ----------------------------------------------------------------

// Where a run's requests go: the selected equipment's connection values, read
// once at the start of a run and kept for all its rows.
struct ConexionMedidor {
    int modelo = 0;     // model index (passed on; the sender does not use it)
    int direccion = 0;  // Modbus address
    int puerto = 0;     // COM number or TCP port
    int conexion = 0;   // connection kind 0..5 (core::TipoConexion)
    QString host;       // IP address, or the IMEI for kind 5, without surrounding blanks
    QString config;     // serial settings text, e.g. "9600,N,8,1"
};

// The connection values of the selected equipment as the main window shows it:
// address and port are the numeric values of their texts rounded to whole
// numbers (halves to even), the host is trimmed.
ConexionMedidor ConexionDeEquipo(const core::EquipoMostrado& equipo);

// One request as the sender gets it.
struct PeticionMedidor {
    ConexionMedidor conexion;
    int funcion = kFuncionLectura;
    QByteArray datos;
    bool secreto = false;  // the trace shows the written values masked
};

using FuncionEnvio = std::function<ResultadoEnvio(const PeticionMedidor&)>;
// The program's request sender (comms::Enviar).
FuncionEnvio EnvioPrograma();

// The program's IMEI lookup (comms::SolicitarDatosDnsZelmo).
FuncionConsultaDns ConsultaDnsPrograma();

// Makes a result whose answer lacks registers it asked for (it passed the
// sender, but a decoder cannot take it) a failed one: an answer cut short, text
// L378. Decoders never read beyond what the meter sent.
void TratarComoCortada(ResultadoEnvio& r);

// Text of the communication-failure box: text L065, then a line break and, for
// result 100 (port or socket not opened), the device and the reason (the
// result's razon; nothing when it is empty), for any other the sender's status text.
QString TextoFalloComunicacion(int codigo, const QString& TxtRespuesta, const QString& razon = QString());

// ---- The runner -----------------------------------------------------------------

// What the window shows of a run, and its decoder.
class VistaEnvio {
public:
    virtual ~VistaEnvio() = default;
    // The progress bar (ProgressBar1): value, maximum and whether it is shown.
    virtual void Progreso(int valor, int maximo, bool visible) = 0;
    // The status line, without a clearing time.
    virtual void mensa(const QString& texto) = 0;
    // Decodes the data bytes of a row that succeeded (empty for a write). Answers
    // whether it accepts them; only a runner with VeredictoDecodificador set
    // stops at a refusal. Never called for tags 98 and 99.
    virtual bool presenta_Datos(int IdRespuesta, const QByteArray& datos) = 0;
    // Parent of the runner's message boxes.
    virtual QWidget* Padre() { return nullptr; }
};

// What one window's runs differ in. Unset members mean "none".
struct ParametrosEnvio {
    int PausaLectura = 10;      // ms before a row whose function is not 16
    int PausaEscritura = 1000;  // ms before a row whose function is 16
    // An address that replaces the selected equipment's for the whole run; asked
    // at the start of each run, nullopt for none.
    std::function<std::optional<int>()> DireccionForzada;
    // For connection kind 5: the window's IMEI lookup, kept until the window resets
    // it. Before anything else of a run, when it keeps no address and has a lookup
    // to make, the runner looks the record's IMEI up with the status text
    // "Solicitando IP DNS..."; a failed lookup ends the run as failed, without a
    // row, with the communication-failure box (text L065, a line break and the
    // lookup's status text). The kept host and port replace the record's.
    DestinoImei* Imei = nullptr;
    // The decoder's refusal stops the run with the box "Error " and the row's
    // status text.
    bool VeredictoDecodificador = false;
    // The window's cancel flag, also the run's failure flag: cleared when a run
    // starts, set by a failed or refused row; set by the window (cancel command),
    // it stops the run after the row in progress, without a message.
    bool* IndicadorCancelacion = nullptr;
    // The window's busy flag: true for the length of a run.
    bool* IndicadorOcupado = nullptr;
    // Called with each row's status text before the row is sent.
    std::function<void(const QString&)> TrazaFila;
    // A row sent before the first row of the table (asked at the start of each
    // run, nullopt for none): no progress, status text or pause of its own; its
    // answer goes to the decoder with its tag; when it fails (or the decoder
    // refuses it), no row of the table is sent.
    std::function<std::optional<FilaPeticion>()> PasoPrevio;
    // Unattended runs: a failed or refused row ends the run without a box; the
    // caller reads UltimoFallo() and logs it its own way.
    bool SinCajas = false;
};

// The services a run uses; the defaults are the program's own.
struct ServiciosEnvio {
    FuncionEnvio enviar;
    // Connection values at the start of each run.
    std::function<ConexionMedidor()> conexion;
    // The window's pause (PausaC): waits while events run.
    std::function<void(int ms)> pausa;
    // Title of the message boxes.
    QString titulo;

    // The program's sender, the selected equipment, platform::pause and the
    // program's title.
    static ServiciosEnvio Programa();
};

// How the last run ended.
enum class FinEnvio {
    Completo,    // every row succeeded
    Fallo,       // a row failed or was refused (its box was shown)
    Cancelado,   // stopped by the cancel flag or PedirParada, or its exchange was
                 // abandoned at the program's end; without a message
};

class EjecutorPeticiones {
public:
    EjecutorPeticiones(ParametrosEnvio parametros, VistaEnvio& vista,
                       ServiciosEnvio servicios = ServiciosEnvio::Programa());

    // Runs one table; true when every row succeeded. A run asked for while
    // another is in progress (from an event handler during its waits), or while
    // the window's busy flag is set, is refused at once: it sends nothing, shows
    // nothing and answers false (Fin() keeps telling how the last run ended).
    bool Enviando(const TablaPeticiones& tabla);

    bool EnCurso() const { return enCurso_; }
    FinEnvio Fin() const { return fin_; }
    // Stops the run in progress after its current row, without a message.
    void PedirParada();
    // Runs `accion` now when no run is in progress; otherwise once the run in
    // progress has ended, which goes on as it would have.
    void AlTerminar(std::function<void()> accion);

    const ParametrosEnvio& Parametros() const { return parametros_; }
    // The text of the box the last failed row showed (or would have shown with
    // SinCajas); empty after a run that did not fail.
    const QString& UltimoFallo() const { return ultimoFallo_; }
    // Why the last failed row failed, in a few words: the sender's status text
    // (no answer, CRC error, exception n, port lost...), or "Error " and the row's
    // status text for an answer the decoder refused; empty after a run that did
    // not fail.
    const QString& UltimaCausa() const { return ultimaCausa_; }
    // Whether the last run failed at its IMEI lookup, before any row.
    bool SinDestino() const { return sinDestino_; }

private:
    enum class Desenlace { Bien, Fallo, Parada };
    FinEnvio EjecutarTabla(const TablaPeticiones& tabla);
    Desenlace Fila(const ConexionMedidor& c, const FilaPeticion& fila);
    // Puts the kept IMEI address in `c`, looking it up first when none is kept;
    // how the run ends when the lookup fails or the run is stopped during it.
    std::optional<FinEnvio> DestinoImeiDe(ConexionMedidor& c);
    bool Cancelado() const;
    void Caja(const QString& texto);

    ParametrosEnvio parametros_;
    VistaEnvio& vista_;
    ServiciosEnvio servicios_;
    bool enCurso_ = false;
    bool parada_ = false;
    FinEnvio fin_ = FinEnvio::Completo;
    std::function<void()> cerrar_;
    QString ultimoFallo_;
    QString ultimaCausa_;
    bool sinDestino_ = false;
};

}  // namespace quelvo::comms
