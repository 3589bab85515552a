#pragma once
// The load-curve windows: FrmCurva for the ordinary meters (four curves: active
// and reactive, import and export) and FrmCurva3x1 for the 3x1 meter (one curve
// per line). Each shows the curve information, a search range, the samples read
// and, below the list, the chart page curva/FlexGrafica.html through the
// program's in-process scheme. The rules live in EstadoCurva (curve_state.h), the
// plans in curve_plans.h and the files in curve_export.h; the window owns the
// controls, runs the plans through the one request runner and shows the state.
//
// A window is created once and lives until the program ends: closing hides it
// and shows the main window again. A close during a read stops the read after
// the request in progress, then closes.
#include "comms/request_runner.h"
#include "comms/window_operation.h"
#include "core/database.h"
#include "core/window_services.h"
#include "readings/curve_state.h"
#include "web/xml_answers.h"
#include "web/xml_service.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStringListModel;
class QTreeView;
class QWebEngineView;

namespace quelvo::readings {

// Address of the chart page inside the program's scheme.
inline const QString kPaginaCurva = QStringLiteral("quelvo://app/curva/FlexGrafica.html");

// What a curve window uses of the program; every member left empty takes the
// program's own (CompletarConPrograma).
struct ServiciosCurva {
    // The equipment database (stores, the transformer ratio).
    core::BaseDatosEquipos* base = nullptr;
    // Texts, title, clock, mode and selected equipment; shown when the window
    // hides itself: the main window; a double-click on the heading in
    // manufacturer mode: the trace window. The clock gives the pickers after a
    // refused header.
    core::ServiciosVentana programa;
    // Sender, connection values of each run, the pause and the boxes' title.
    std::optional<comms::ServiciosEnvio> envio;
    // The IMEI lookup.
    comms::FuncionConsultaDns consultaDns;
    // What the chart page's own XML service reads (its database is `base` when
    // set; its order 6 answers from `curvasLeidas`).
    std::optional<web::ServiciosWeb> serviciosWeb;
    // Where each window reports its list for order 6 of the XML service and
    // VentanasCurva the kind it opens; the program hands the same one to its web
    // window. nullptr: the windows' own.
    std::shared_ptr<web::CurvasLeidas> curvasLeidas;
    // CSV separators of the export.
    std::function<web::SeparadoresCsv()> separadores;
    // True while the program ends: a close then goes through at once.
    std::function<bool()> saliendo;
    // Folder the chart page is served from.
    QString carpeta;
    // false: no embedded browser (the mask and the rest work the same).
    bool conNavegador = true;

    // Gives each member left empty the program's own (a fresh list registry for
    // curvasLeidas).
    void CompletarConPrograma();
};

// The sample list as the list view shows it: rows and columns of EstadoCurva.
class ModeloMuestras : public QAbstractTableModel {
public:
    explicit ModeloMuestras(const EstadoCurva& estado, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The list was rebuilt or reordered.
    void Recargar();
    // Rows were added at the end since the last call.
    void Anadidas();

private:
    const EstadoCurva& estado_;
    int filas_ = 0;
};

// The sample-time list (hidden) as a list view shows it, one time text a row,
// made when asked for.
class ModeloFechas : public QAbstractListModel {
public:
    ModeloFechas(const TiemposMuestras& tiempos, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The list was rebuilt.
    void Recargar();

private:
    const TiemposMuestras& tiempos_;
    int filas_ = 0;
};

class FrmCurva : public QWidget, public comms::VistaEnvio {
    Q_OBJECT
public:
    explicit FrmCurva(ServiciosCurva servicios = {}, QWidget* parent = nullptr);
    ~FrmCurva() override;

    TipoCurva tipo() const { return estado_.tipo(); }
    EstadoCurva& estado() { return estado_; }
    // The IMEI lookup, kept until the window closes.
    const comms::DestinoImei& Imei() const { return imei_; }
    const EstadoCurva& estado() const { return estado_; }

    // ---- Reads ---------------------------------------------------------------------
    // The header read: model check, curve information (and ratio), with
    // LeerCambios also the daylight-saving table. True when every read succeeded
    // and, with the table, a change row was found for the newest sample's year
    // or the year before.
    bool PedirInfoCurva(bool LeerCambios);
    // The read by date range (the read command).
    void Intro();
    // The read of the last N samples (TxtNumMuestras).
    void Intro2();
    // The export command: CSV or the tariff file.
    void Exportar();

    // ---- Window operations ---------------------------------------------------------
    void ListView1_Ini();
    void OnOffBotonesEtiquetas(bool habilitar);
    void ResetInfoCurva();
    void ReiniciarDatosDns();
    void mensa(const QString& texto, int ms);
    void PausaC(int ms);
    void log(const QString& texto, const QString& direccion);
    void OrdenarPorFecha();
    void CerrarVentana();
    void Idiomas();
    void ListView1Reset();
    void RecargarWeb();
    void MascaraOnOff(bool mostrar);
    void WebBrowser1_DocumentComplete();
    // Answer of the local XML service's order 6 from this window's list.
    QString Web_SolicitarCurvaCargasLeida() const;
    // Runs a table through the request runner with the curve windows' values.
    bool Enviando(const comms::TablaPeticiones& tabla);
    // A header click of the sample list (ordinary window; ignored during a read).
    void ListView1_ColumnClick(int columna);
    // The curve chosen: magnitude 0..3 (ordinary) or line 0..2 (3x1).
    int CurvaElegida() const;

    // ---- comms::VistaEnvio ---------------------------------------------------------
    void Progreso(int valor, int maximo, bool visible) override;
    void mensa(const QString& texto) override;
    bool presenta_Datos(int IdRespuesta, const QByteArray& datos) override;
    QWidget* Padre() override { return this; }

    // True from the start to the end of a read or header read (also between its runs).
    bool Leyendo() const { return operacion_.EnCurso(); }
    // The log box's text (ordinary window).
    QString textoLog() const { return TxtLog; }
    static constexpr int kMaxLog = 30000;
    static constexpr int kLogRecortado = 1000;

    // ---- Controls --------------------------------------------------------------------
    QLabel* LblLisEquip = nullptr;
    std::array<QGroupBox*, 4> Frame1{};      // 0 curve, 1 information, 2 search range, 3 hidden panel
    QWidget* FraContenedorMagnitud = nullptr;
    std::array<QRadioButton*, 4> OpMagnitud{};  // ordinary window
    QComboBox* CboLinea8421 = nullptr;          // 3x1 window
    QPlainTextEdit* Txt4 = nullptr;             // Txt(4): the visible summary
    std::array<QLineEdit*, 4> Txt{};            // Txt(0)..Txt(3), hidden panel
    std::array<QRadioButton*, 4> OpPeriodo{};   // hidden panel
    QLineEdit* TxtNumMuestras = nullptr;
    QCheckBox* Check1 = nullptr;
    QListView* LstCambiosFecha = nullptr;
    QListView* LstFechasRegistros = nullptr;
    std::array<QLabel*, 5> Label1{};
    std::array<QDateTimeEdit*, 2> DTPickerFechaHora{};  // 0 end, 1 start
    std::map<int, QPushButton*> CmdFichaEquipo;          // 0 read, 1 export, 2 close, 3 information, 4 cancel
    QFrame* FraRellena = nullptr;
    QLabel* LblMensa = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTreeView* ListView1 = nullptr;
    QPointer<QWebEngineView> WebBrowser1;
    QWidget* PicMascara = nullptr;
    QString TxtLog;  // the hidden log box of the ordinary window: its text, never shown

signals:
    // The chart page finished loading (whatever it did with the mask).
    void paginaCargada();

protected:
    FrmCurva(TipoCurva tipo, ServiciosCurva servicios, QWidget* parent);
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    core::EquipoMostrado equipo() const;

private:
    int tipoVentanaWeb() const;
    void construir();
    void mostrarEstado();
    void mostrarListas();
    void leerSelectores();
    void ocultar();
    void empezarLectura();
    void terminarLectura();
    QString tituloCaja() const;
    QString Texto(int n) const;  // program text n
    core::BaseDatosEquipos& base() const;
    QString ordenarYGuardar();  // what guardarLista returns
    // After a sample run: sorted newest first (list and chart in time order) and,
    // when complete, stored. Returns the status line to show: the store's note for a
    // complete run, or for a run that stopped, how many of the `pedidas` samples came.
    QString terminarMuestras(bool completa, int pedidas);
    // Stores the list. Returns the note of what the store left out (empty when
    // nothing), or, when the database refused the store, L646 after its box.
    QString guardarLista();
    void fijarFlecha(int columna, bool mostrar);

    EstadoCurva estado_;
    ServiciosCurva servicios_;
    comms::DestinoImei imei_;
    std::unique_ptr<comms::EjecutorPeticiones> ejecutor_;
    std::unique_ptr<web::ServicioXml> servicioWeb_;
    ModeloMuestras* modelo_ = nullptr;
    QStringListModel* modeloCambios_ = nullptr;
    ModeloFechas* modeloFechas_ = nullptr;
    QElapsedTimer vistaAlDia_;  // since the list view last took the rows read
    int magnitud_ = 0;   // the Tag of OpMagnitud(0)
    comms::OperacionVentana operacion_;  // the read in progress (reads nest); a close waits for it
};

class FrmCurva3x1 : public FrmCurva {
    Q_OBJECT
public:
    explicit FrmCurva3x1(ServiciosCurva servicios = {}, QWidget* parent = nullptr);
    // Fills the line list with the selected equipment's line names (each after a
    // blank) and selects line L1, which rebuilds the list.
    void RellenaL1_L3();
};

// The two windows of the program, created at their first opening and kept until
// the owner (the main window) goes.
class VentanasCurva : public QObject {
    Q_OBJECT
public:
    VentanasCurva(ServiciosCurva servicios, QWidget* principal);
    ~VentanasCurva() override;
    VentanasCurva(const VentanasCurva&) = delete;
    VentanasCurva& operator=(const VentanasCurva&) = delete;
    // The load-curve command for the selected equipment (any model with a curve):
    // notes its kind in the list registry, the caption (L047 and the description), shows the
    // window in place of the main window and reads the header with the
    // daylight-saving table; a failed read closes it again.
    void Abrir(bool tresPorUno);
    FrmCurva* ventana(bool tresPorUno, bool crear = false);

private:
    ServiciosCurva servicios_;
    QPointer<QWidget> principal_;
    // Top-level windows: deleted with this object, unless something deleted them
    // before (then they are made again at the next opening).
    QPointer<FrmCurva> ordinaria_;
    QPointer<FrmCurva3x1> tresPorUno_;
};

}  // namespace quelvo::readings
