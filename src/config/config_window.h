#pragma once
// The configuration window FrmConfig: reads the whole configuration of the
// selected meter with the read plan of its model and shows it; its command
// buttons program the meter's settings one by one.
//
// The window only loops and shows: the read plans (read_plans.h) are run by the
// shared request runner, each answer goes through its decoder
// (answer_decoding.h), and the window puts the values into its controls and into
// the shared day tables and holidays.
//
// Commands. Button n is CmdFichaEquipo(n). The window runs 0 (read), 1 (close)
// and 15 (nothing) itself; every other command is plugged in with PonerComando,
// as are the event clears, the tables button and the extended-events button. A
// button whose command is not plugged in stays disabled. Every command runs as an
// operation: while one runs the others are refused (a new opening too). A close
// asked for in the meantime hides the window and shows the main window at once;
// the run in progress goes on to its end with its boxes, a programming with every
// write, read-back and result box, and the rest of the closing (the record's new
// address) follows once the command has returned.
//
// The window acts on the record it was opened for: every run addresses that
// record's meter, and the closing rewrites that record, whatever the main window
// shows meanwhile. Button 27
// (programming the day tables and holidays) asks first, No by default, when the
// last read did not bring in every table and month.
//
// One instance for the life of the program: closing hides it, and its fields keep
// their contents until the next opening empties them.
#include "comms/request_runner.h"
#include "comms/window_operation.h"
#include "config/answer_decoding.h"
#include "config/dst_dates.h"
#include "config/programming.h"
#include "config/read_plans.h"
#include "config/status_word.h"
#include "config/window_link.h"
#include "config/window_rules.h"
#include "core/database.h"
#include "core/tariff_tables.h"
#include "platform/dialogs.h"

#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace quelvo::config {

// What the window needs of the program and of the main window. Programa() gives
// the program's own services; tests give their own.
struct EnlaceConfig : EnlaceVentanaPrograma {
    std::function<qint64(const core::TipoEquipo&)> guardarEquipo;      // GuardarEquipo: the id, or 0
    std::function<void(const QString& id)> recargarYMostrar;           // CargarEquipos, list, MostrarFicha
    std::function<void()> ocultarPrincipal;
    comms::ServiciosEnvio servicios;                                   // sender, connection, pause
    comms::FuncionConsultaDns consultaDns;                             // IMEI lookup of kind 5
    core::TablasDia* tablas = nullptr;                                 // the shared day tables
    core::Festivos* festivos = nullptr;                                // the shared holidays
    // The program's one exchange at a time: held by each command of the window,
    // also one that goes on after the window was closed (none: nothing held).
    std::shared_ptr<comms::TurnoEnlace> turno;

    // The program's database, clock, texts, tables, sender and lookup; the
    // equipment and the main window's operations are the caller's to fill.
    static EnlaceConfig Programa();
};

// The sender services of the window's runs and of the windows it opens: the
// link's, with the connection of `equipo` (the record the window was opened
// for, whatever the main window shows meanwhile) and the window's title.
comms::ServiciosEnvio EnvioDeEnlace(const EnlaceConfig& e, std::function<core::EquipoMostrado()> equipo);

// Pictures of the status lamps.
QPixmap PixmapLampara(ImagenLampara imagen);

class FrmCambioFechas;
class FrmTablasDias;
class PilaMarcos;

class FrmConfig : public QWidget, public comms::VistaEnvio {
    Q_OBJECT

public:
    // Buttons of CmdFichaEquipo that the window's rules name.
    static constexpr int kBotonLeer = 0;
    static constexpr int kBotonCerrar = 1;
    static constexpr int kBotonBorrarEnergia = 2;
    static constexpr int kBotonReloj = 3;
    static constexpr int kBotonDireccion = 4;
    static constexpr int kBotonTemporadas = 5;
    static constexpr int kBotonDosTablas = 6;
    static constexpr int kBotonClaveUsuario = 7;
    static constexpr int kBotonTipoCurva = 8;
    static constexpr int kBotonDisplay = 12;
    static constexpr int kBotonCambiosHora = 14;
    static constexpr int kBotonNada = 15;
    static constexpr int kBotonRelacionV = 16;
    static constexpr int kBotonRelacionI = 17;
    static constexpr int kBotonTablasAntiguas = 26;
    static constexpr int kBotonProgramarTablas = 27;
    static constexpr int kBotonPrepago = 28;
    static constexpr int kBotonUnidadDisplay = 29;
    static constexpr int kUltimoBoton = 29;
    static constexpr int kTontoTablas = 3;

    explicit FrmConfig(EnlaceConfig enlace, QWidget* parent = nullptr);
    ~FrmConfig() override;

    // --- Opening and reading ------------------------------------------------
    // Opens the window for the selected equipment, which it keeps until its next
    // opening: empties it, shows the frames of the model with the picture and the
    // model's description, shows it, tells a display catalogue that cannot be
    // read (the status bits' texts; once in the window), hides the main window
    // and reads the meter (Intro).
    void Abrir(const QString& rutaImagen, const QString& descripcionModelo);
    // The opening's set-up without showing or reading (also used by Abrir).
    void PrepararApertura(const QString& rutaImagen, const QString& descripcionModelo);
    // Identity read, model check and full read; a failure or another model closes.
    void Intro();
    // The full read of the meter that reported `codigoModelo`.
    void IntroX(int codigoModelo);

    // --- Commands -------------------------------------------------------------
    void CmdFichaEquipo_Click(int index);
    void CmdFichaEquipoReset_Click(int index);
    void CmdTonto_Click(int index);
    void CmdFichaEventosExtendidos_Click();
    void PicFichaEquipoImagen_DblClick();
    // Plugs in the command of button `indice` (2..14, 16..29).
    void PonerComando(int indice, std::function<void()> accion);
    // Plugs in the event clears (CmdFichaEquipoReset by index), the day-table
    // dialog (CmdTonto(3); the summaries are redrawn afterwards) and the
    // extended-events window.
    void PonerBorradoEventos(std::function<void(int indice)> accion);
    void PonerTablasDias(std::function<void()> accion);
    void PonerEventosExtendidos(std::function<void()> accion);
    bool ComandoConectado(int indice) const;

    // Runs a request table with this window's runner to the meter of the record
    // the window was opened for (pauses 10 and 1000 ms, the new address once
    // programmed, the looked-up address of a kind-5 meter).
    // False when a row failed. The user's close does not stop it; the program's
    // own close at its end does (the run ends as cancelled).
    bool Enviando(const comms::TablaPeticiones& tabla);
    // The same, telling how the run ended.
    comms::FinEnvio EnviarTabla(const comms::TablaPeticiones& tabla);
    // True once a close was asked during the current operation: the window is
    // hidden, and the operation starts no further read of its own and opens no
    // window (a programming goes on to its end).
    bool Detenido() const { return operacion_.CierrePedido(); }

    // --- Methods of the window --------------------------------------------------
    void OnOffBotonesEtiquetas(bool habilitar, bool limpiar, bool principal);
    void ResetIconosEventos();
    QString StatusTextos(int modelo, int palabra);
    void Presenta_Tablas();
    // The day-table and holiday editor, emptied and shown without filling (button
    // 26), and the programming of the eight day tables and twelve months (27).
    void LecturaProgramacionTarifas();
    void ProgramarNuevasTrablas();
    // The modal day-table and holiday editor of this window (created at first use).
    FrmTablasDias& TablasDias();
    // The modal daylight-saving dialog of this window (created at first use).
    FrmCambioFechas& CambioFechas();
    // Button 14's window: hides this window, lets the dialog take the rows of
    // LstCambiosFecha, shows it modally, shows this window again and, only when
    // the dialog built the frames, hands them to `programar` (the programming of
    // the change dates, which plugs button 14 in with it).
    void VisualizarPantallaFechasCambio(const std::function<void(const TramasFechasCambio& tramas)>& programar);
    // Button 12: hides this window and opens the display-page window; the
    // extended-events button: the same with the extended-events window.
    void VisualizarPantallaDisplay();
    void AbrirEventosAmpliados();
    // Button 28 (soloLeer false): reads balances and histories and opens the
    // prepayment dialog; with soloLeer true only the read. True when it read all.
    bool InfoPrepago(bool soloLeer);
    // The prepayment dialog's programming of an increment, then the read again.
    bool ProgramarPrepagos(int linea, qint32 incremento);
    // Button 29: programs the display energy unit chosen in CboMagni917Display.
    void ProgManiDisplay917();
    // The windows opened by those commands while they are up (else null).
    QWidget* VentanaDisplay() const { return display_; }
    QWidget* VentanaEventos() const { return eventos_; }
    QWidget* VentanaPrepago() const { return prepago_; }
    // Writes the change dates that the dialog built and reads them back; the
    // commands are disabled during the run and enabled by its outcome.
    void ProgramarCambiosHorarios(const TramasFechasCambio& tramas);
    void CerrarVentana();
    // Buttons 3, 4, 7 and 8, and the relay buttons 9..11, 13 and 18..25
    // (config_window_settings.cpp).
    void ProgramarFecha();
    void ProgramarDireccion();
    void ProgramarUserPassword();
    void ProgramarTipoCurva();
    void ProgramarRele(int boton);
    void ProgramarRele8421(int boton);
    void Idiomas();
    // The status line; with a time above 0 it is emptied after that pause.
    void mensa(const QString& texto, int ms);
    // Before sending the shared tables: true when the last read brought them all
    // in, or when the user agrees to send them as they are (No by default).
    bool ConfirmarTablasIncompletas();
    const TablasLeidas& Leidas() const { return leidas_; }

    // --- VistaEnvio -------------------------------------------------------------
    void Progreso(int valor, int maximo, bool visible) override;
    void mensa(const QString& texto) override { mensa(texto, 0); }
    bool presenta_Datos(int IdRespuesta, const QByteArray& datos) override;
    QWidget* Padre() override { return this; }

    // --- Window values ------------------------------------------------------------
    // Txt(1).Tag: "0", or the newly programmed address; while it is not "0" every run
    // goes to that address and closing rewrites the record with it.
    QString TagDireccion = QStringLiteral("0");
    int ModeloLeido = 0;
    double RelacionIntensidad = 1;
    double DivisorEscala = 100;
    int AnoBaseCambios = 0;
    // DatosPrepago(line 0..2, kind 0 balance / 1 history text); PasarReg reads it.
    std::array<std::array<QString, 2>, 3> DatosPrepago;
    QString PasarReg(int linea, int tipo) const;
    const Indicadores& EstadoIndicadores() const { return indicadores_; }
    // The record the window was opened for.
    const core::EquipoMostrado& Equipo() const { return equipo_; }

    // --- Controls -------------------------------------------------------------------
    // Frames that share a place, in their stacking order.
    enum class Lugar { EventosArriba, TablasAbajo, CentroDerecha, Derecha };
    QWidget* Frente(Lugar lugar) const;

    std::map<int, QPushButton*> CmdFichaEquipo;        // 0..29
    std::map<int, QPushButton*> CmdFichaEquipoReset;   // 0..3, 8..13
    std::map<int, QPushButton*> CmdTonto;              // 3
    QPushButton* CmdFichaEventosExtendidos = nullptr;
    std::map<int, QLineEdit*> Txt;                     // 0..18
    QLineEdit* TxtSerialNumber = nullptr;
    QPlainTextEdit* TxtStatus = nullptr;
    std::map<int, QLineEdit*> TxtEventoNFecha;         // 0..3
    std::map<int, QLineEdit*> TxtEventoNValor;         // 0..3
    std::map<int, QLineEdit*> TxtEventoFecha;          // 8..13
    std::map<int, QLineEdit*> TxtEventoValor;          // 8..13
    std::map<int, QLineEdit*> TxtEventoValor2;         // 0..8: fixed units
    QComboBox* CboVel = nullptr;
    QComboBox* CboSet = nullptr;
    QComboBox* CbowMode = nullptr;
    QComboBox* CbovMode = nullptr;
    QComboBox* CboiMode = nullptr;
    QComboBox* LstTipoCurva = nullptr;
    QComboBox* LstReleEstado = nullptr;
    QComboBox* LstReleModoReposicion = nullptr;
    std::array<QComboBox*, 3> LstReleEstado8421{};
    std::array<QComboBox*, 3> LstReleModoReposicion8421{};
    QComboBox* CboMagni917Display = nullptr;
    QListWidget* LstCambiosFecha = nullptr;
    std::array<QListWidget*, 2> LstTou{};
    std::array<QLineEdit*, 2> TxtHora{};
    std::array<QLineEdit*, 2> TxtTarifa{};
    std::array<QPushButton*, 2> CmdFichaEquipoTabla{};
    std::array<QPushButton*, 2> CmdFichaEquipoTablaFichero{};
    QCheckBox* ChkFechaHora = nullptr;
    std::map<int, QLabel*> LblC;                       // 0..58
    std::array<QLabel*, 8> LblC1{};
    std::array<QLabel*, 8> LblTablas{};
    std::array<QLabel*, kNumLamparas> imgLedError{};
    QLabel* PicFichaEquipoImagen = nullptr;
    QLabel* LblFichaEquipoDescripcion = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* LblMensa = nullptr;
    std::map<int, QGroupBox*> Frame1;                  // 0, 7
    std::map<int, QGroupBox*> Frame2;                  // 0..10
    QGroupBox* FrameRelacion = nullptr;
    QGroupBox* FrameTelon = nullptr;
    QWidget* Frame3 = nullptr;                         // values kept outside the client area

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    // Plugs the built commands into the command table (config_window_commands.cpp).
    void ConectarComandos();
    QWidget* construirIzquierda();
    QWidget* construirConfiguracion();
    QWidget* construirEventosNuevos();
    QWidget* construirEventosAntiguos();
    QWidget* construirTablas();
    QWidget* construirEditorDosTablas();
    QWidget* construirCurva();
    QWidget* construirPrepago();
    QWidget* construirReleUnico();
    QWidget* construirReles3x1();
    QWidget* construirRelaciones();
    void construirFuera();
    // A full read: the window emptied, the plan run, the summaries redrawn, the
    // commands enabled by the outcome.
    void leerPlan(const comms::TablaPeticiones& plan);
    void aplicarIndicadores();
    void habilitar(QWidget* control, bool habilitado);
    // Step 2 of OnOffBotonesEtiquetas: the command controls, each only when its
    // command is plugged in; buttons 2 and 14 only in manufacturer mode.
    void habilitarComandos(bool habilitar);
    void ponerRelojDesfasado(bool desfasado);

    // Runs a command as the window's one operation at a time; a close asked during
    // it runs when it returns.
    void cerrar();
    // The looked-up host and port of a kind-5 meter, for the windows this one
    // opens (they go before this one, see CerrarVentanasAbiertas).
    // The IMEI lookup of this opening, shared with the windows it opens.
    comms::DestinoImei* Imei() { return &imei_; }
    QString texto(int n) const { return enlace_.programa.textos(n); }
    void caja(platform::BoxIcon icono, const QString& mensaje);
    // A programming command through this window's runner and boxes; the buttons
    // switch of the commands that disable the window around their run.
    FinProgramacion programar(const OrdenProgramacion& orden);
    std::function<void(bool habilitar)> botonesProgramacion();

    void mostrarConfiguracion(const Configuracion& c);

    EnlaceConfig enlace_;
    core::TablasDia tablasPropias_;    // used when the caller gives no shared tables
    core::Festivos festivosPropios_;
    comms::DestinoImei imei_;  // the IMEI lookup, kept until the window opens again
    comms::EjecutorPeticiones ejecutor_;
    core::EquipoMostrado equipo_;
    Indicadores indicadores_;
    TablasLeidas leidas_;
    std::map<int, std::function<void()>> comandos_;
    std::function<void(int)> borradoEventos_;
    std::function<void()> accionTablasDias_;
    std::function<void()> eventosExtendidos_;
    std::map<Lugar, PilaMarcos*> pilas_;
    // The command in progress; a close hides the window and waits for its end.
    comms::OperacionVentana operacion_{&ejecutor_, comms::CierreEnCurso::Esperar};
    // A close during a command hid the window and showed the main window already.
    bool ocultaAlCerrar_ = false;
    bool habilitado_ = false;  // the last `habilitar` of OnOffBotonesEtiquetas
    bool catalogoAvisado_ = false;  // a catalogue file that cannot be read has been told in this window
    FrmTablasDias* tablasDias_ = nullptr;
    FrmCambioFechas* cambioFechas_ = nullptr;
    // The sender services of a window this one opens: to this opening's record.
    comms::ServiciosEnvio envioDelEquipo() const;
    // A window opened by a command has closed: show this one, let that one go.
    void alCerrarVentana(QWidget* ventana);
    void CerrarVentanasAbiertas();
    QPointer<QWidget> display_;
    QPointer<QWidget> eventos_;
    QPointer<QWidget> prepago_;
};

}  // namespace quelvo::config
