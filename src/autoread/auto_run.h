#pragma once
// The automatic run: walks the ticked nodes of the meter tree in order; for each
// it finds the meter's record, keeps or opens the link the meter needs (serial
// port, TCP socket, gateway, IMEI lookup then TCP, or a modem call dialled and
// later hung up), checks the meter's model (and reads the ratio of the models
// that have one), reads the current period and the previous month of every
// ticked energy magnitude, stores them, and keeps each node's state. Every step
// goes to the screen log, the log file and the status line; the run ends with
// an end line and a summary of the nodes grouped by state.
//
// No window: what the run shows goes through AvisosLectura, what it uses comes
// in ServiciosAutomatico, so tests drive it headless on the compressed clock.
// No message box is ever shown: failures end up as node states and log lines.
#include "autoread/link_choice.h"
#include "autoread/meter_tree.h"
#include "autoread/node_states.h"
#include "autoread/run_log.h"
#include "comms/modem.h"
#include "comms/request_runner.h"
#include "core/database.h"
#include "core/settings.h"
#include "readings/curve_state.h"
#include "readings/energy_list.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace quelvo::comms {
class Enlace;
}

namespace quelvo::autoread {

// Outcome of the link and model step of one meter (its digit is the node's state).
enum class ResultadoPeticion : int {
    Correcto = 1,          // link up, model right, ratio read where needed
    SinConexion = 2,       // no link could be opened
    SinRespuesta = 3,      // the model or the ratio request failed
    ModeloIncorrecto = 6,  // another model's code, or a code of no model
};

// Pause between two ticked nodes (ms).
inline constexpr int kPausaEntreNodos = 1500;
// A ratio of 0 or above this counts as 1.
inline constexpr quint16 kRelacionMaxima = 5000;
quint32 RelacionAutomatica(quint16 registro);

// The two blocks read per magnitude: the current period and the previous month.
inline constexpr int kMesesAutomatico = 2;

// The line of the energy registers a node reads: the whole meter for line 0,
// else the 3x1 line 0..2 of node line 1..3.
int LineaRegistros(int lineaNodo);

struct ServiciosAutomatico {
    comms::Enlace* enlace = nullptr;   // serial port and socket of the link
    comms::EnlaceModem* modem = nullptr;  // the same link as the modem sees it
    std::function<comms::AjustesModem()> ajustesModem;
    std::function<comms::EstadoModem()> estadoModem;  // the program's call state
    std::function<core::ConfiguracionComunicaciones()> configuracion;  // timings
    // The request sender; unset: the link's own sender with the timings of the
    // connection kind (the modem timings while a call is up).
    comms::FuncionEnvio enviar;
    comms::FuncionConsultaDns consultarDns;  // IMEI lookup
    core::BaseDatosEquipos* base = nullptr;  // records, serial settings, ACUMULADOS
    std::function<QDateTime()> ahora;
    std::function<void(int ms)> pausa;
    QString ficheroLog;                      // path of QuelvoNet.log

    static ServiciosAutomatico Programa();
};

// What the run shows; every member may be left empty.
struct AvisosLectura {
    std::function<void(const QString&)> mensa;           // status line
    std::function<void(const QString&)> logPantalla;     // the whole screen log after a change
    std::function<void(int nodo)> seleccionarNodo;
    std::function<void(const QString&)> hora;            // the clock label
    std::function<void(const QVector<readings::FilaEnergias>&)> lecturas;  // readings list
    std::function<void()> modoOff;                       // the run is over: mode off
};

class LecturaAutomatica {
public:
    LecturaAutomatica(ServiciosAutomatico servicios, AvisosLectura avisos = {});
    ~LecturaAutomatica();
    LecturaAutomatica(const LecturaAutomatica&) = delete;
    LecturaAutomatica& operator=(const LecturaAutomatica&) = delete;

    // The run over the tree with the ticked data.
    void IniciarAutomatizacion(ArbolMedidores& arbol, const DatosSolicitados& datos);

    // The steps, public for the window and for tests.
    ResultadoPeticion PETICION(const core::TipoEquipo& equipo);
    bool LecturaTotalizadoresAutomatico(const core::TipoEquipo& equipo, int lineaNodo, int magnitud);
    void CerrarUltimaConexionEstablecida();
    // Reads the whole recorded load curve of magnitude 0..3 as the load-curve
    // window reads it by dates over every recorded sample: the header, the
    // meter's daylight-saving rows around its newest sample (the table is asked
    // of the meter once after its model check: its answers serve every curve read
    // until the next check, each decoded against that curve's header), then the
    // samples in
    // blocks of 25, each stamped with its local time (the hour skipped at the
    // change to summer time left out, the hour lived twice at the change to
    // winter time listed twice); so both store the same rows. True when every
    // request was answered, nothing stopped the run and the store kept it;
    // otherwise nothing is stored. A curve that holds no sample is read, with
    // nothing to store.
    bool LecturaCurvaCargasAutomatico(const core::TipoEquipo& equipo, int lineaNodo, int magnitud);
    // Index in the equipment list of the record with this id; 0 when none.
    int BUSQUEDA_EQUIPO(qint64 id) const;

    // Logs.
    void presenta_log(const QString& texto);
    bool fichero_log(const QString& texto);
    void presenta_MenLog(const QString& texto);
    void mensa(const QString& texto);
    const QString& LogPantalla() const { return logPantalla_; }
    // Empties the screen log.
    void VaciarLog();
    FicheroLog& Fichero() { return fichero_; }
    // Deletes the log file, as the configuration check offers. A deletion the
    // system refuses is told on the screen log with its reason, and told again
    // when the next run empties the screen log at its start. True when deleted.
    bool BorrarFicheroLog();

    // Run values.
    bool EnMarcha = false;
    bool PararSolicitado = false;
    QString TextoNodoActual;
    quint32 RelacionActual = 1;
    quint16 ModeloLeido = 0;
    const QVector<EstadoLectura>& EstadosNodo() const { return estados_; }
    const QVector<readings::FilaEnergias>& Lecturas() const { return filas_; }
    // The meter the open link was set up for (kind Ninguna: none).
    const DestinoMedidor& EnlaceAbierto() const { return abierto_; }

private:
    // What the runner sees: the answers go to presenta_Datos; the status line
    // stays the run's own.
    class Vista : public comms::VistaEnvio {
    public:
        explicit Vista(LecturaAutomatica& l) : l_(l) {}
        void Progreso(int, int, bool) override {}
        void mensa(const QString&) override {}
        bool presenta_Datos(int IdRespuesta, const QByteArray& datos) override
        {
            return l_.presenta_Datos(IdRespuesta, datos);
        }

    private:
        LecturaAutomatica& l_;
    };

    bool presenta_Datos(int IdRespuesta, const QByteArray& datos);

    // One row through the runner; a failure leaves its cause in causaFallo_.
    bool Enviar(const comms::FilaPeticion& fila);
    // One energy or curve block: sent, answered, taken whole by the decoder and
    // the run not stopped; otherwise false with its cause in causaFallo_.
    bool LeerBloque(const comms::FilaPeticion& fila);
    // The meter's daylight-saving table decoded into the curve being read: asked
    // of the meter at the first curve after its model check that gets this far,
    // then taken from the answers it gave; false, with its cause, when it could
    // not be read whole.
    bool CambiosDelMedidor();
    // True when the store kept the rows; otherwise its reason goes to the log.
    bool Guardado(const core::ResultadoBaseDatos& r);
    DestinoMedidor DestinoDe(const core::TipoEquipo& e) const;
    comms::ConexionMedidor ConexionDe(const core::TipoEquipo& e) const;
    EnlaceActual Actual() const;
    bool Abrir(const core::TipoEquipo& e, DestinoMedidor& destino);
    void CerrarAbierto(const DecisionEnlace& d);
    void LeerNodo(int i, EstadoLectura& estado, const core::TipoEquipo& e, int indice);
    void Mostrar(const QString& texto);
    QString Ahora(const QString& formato) const;

    ServiciosAutomatico servicios_;
    AvisosLectura avisos_;
    Vista vista_{*this};
    comms::EjecutorPeticiones ejecutor_;
    comms::ConexionMedidor conexion_;
    DestinoMedidor abierto_;
    QVector<EstadoLectura> estados_;
    QVector<readings::FilaEnergias> filas_;
    QString logPantalla_;
    FicheroLog fichero_;
    QString avisoBorrado_;  // a refused deletion of the log file, until the next run has shown it
    comms::DestinoImei imei_;  // the address of the IMEI meter the link is open to
    bool bloqueCompleto_ = false;
    bool curvaVacia_ = false;  // the curve header read says the curve holds no sample
    readings::EstadoCurva* curva_ = nullptr;  // the curve being read: its answers go there
    QByteArray respuesta_;                    // the data of the last answer the decoder was given
    // The answers of the daylight-saving table of the meter checked last, in the
    // order of its plan; empty until the table was read whole.
    QVector<QByteArray> cambios_;
    bool modeloLeido_ = false;
    QString errorBD_;  // why the last store failed
    QString notaLectura_;  // what the last store left out, for the log
    QString causaFallo_;  // why the last request or block failed, for the log line
};

}  // namespace quelvo::autoread
