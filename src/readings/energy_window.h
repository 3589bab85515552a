#pragma once
// The energy window FrmEnergias: for the selected equipment, one magnitude (and on
// a 3x1 meter one line), thirteen month rows from the current one back, each with
// the total and tariffs 1..4. The read command checks the meter's model (after an
// IMEI lookup for connection kind 5, once per opening), reads the ratio first on
// the models that need it, runs the thirteen blocks through the shared runner and
// stores the rows in ACUMULADOS; export writes the list as CSV.
//
// The window only shows and collects: the request tables, the decoding and the
// stored rows are energy_read.h, the rows, titles and CSV text energy_list.h.
//
// A read stores only when every block was answered whole: a failure, the cancel
// command or a close request part-way stores nothing. A store the database
// refuses leaves the values listed and says so: a box with the database's reason
// and the status line. Closing during a read (close
// box, close button or Escape) stops the read after the request in progress and
// then closes. The window is created once and only hidden when closed.
#include "comms/request_runner.h"
#include "comms/window_operation.h"
#include "core/database.h"
#include "core/settings.h"
#include "core/window_services.h"
#include "readings/energy_read.h"

#include <QDate>
#include <QIcon>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <map>

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quelvo::readings {

// What the window uses of the program. Programa() gives the program's own; tests
// replace what they need.
struct ServiciosEnergias {
    core::ServiciosVentana programa;         // texts, clock, mode, equipment, main and trace windows
    comms::ServiciosEnvio envio;             // sender, connection values, pause, box title
    comms::FuncionConsultaDns consultarDns;  // the IMEI lookup
    // Keeps the ratio just read in the selected record (model index 4 or 6).
    std::function<void(qint64 relacion)> guardarRelacion;
    // Stores the thirteen rows under a magnitude code for the selected record.
    std::function<core::ResultadoBaseDatos(int codigo, const QVector<core::FilaAcumulados>& filas)>
        guardarAcumulados;
    std::function<core::ConfiguracionComunicaciones()> configuracion;  // CSV separators
    std::function<bool()> saliendo;          // the program is ending

    static ServiciosEnergias Programa();
};

class FrmEnergias : public QWidget, private comms::VistaEnvio {
    Q_OBJECT

public:
    // Indexes of CmdFichaEquipo.
    static constexpr int kLeer = 0;
    static constexpr int kExportar = 1;
    static constexpr int kCerrar = 2;
    static constexpr int kCancelar = 4;

    explicit FrmEnergias(ServiciosEnergias servicios = ServiciosEnergias::Programa(), QWidget* parent = nullptr);
    ~FrmEnergias() override;

    // Opening for the selected equipment, as the main window does it each time:
    // caption (two blanks, L046, a blank, the description), line names, shown,
    // first line and first magnitude chosen, a fresh list. The list widens the
    // window to show every column and month, within the screen.
    void Abrir();

    // --- Operations --------------------------------------------------------------
    void Idiomas();
    QString Texto(int n) const;  // program text n
    // Builds the list for the current model, line and magnitude: 13 empty month
    // rows, newest first.
    void ListView1_Ini();
    // Empties the rows and keeps the columns.
    void ListView1Reset();
    // Fills the line choice: the record's line names on a 3x1 meter, else L1..L3.
    void RellenaL1_L3();
    void ExportarEnergias();
    // Hides the window and shows the main window; during a read it stops the read
    // first and closes once it has ended.
    void CerrarVentana();
    void OnOffBotonesEtiquetas(bool habilitar);
    // The status line; with ms > 0 it is emptied after that pause.
    void mensa(const QString& texto, int ms);
    // The read command.
    void Intro();
    void CmdFichaEquipo_Click(int index);
    // A column header clicked: the period column sorts by the hidden key; any
    // other column descending first, then reversed. Ignored during a read.
    void ListView1_ColumnClick(int columna);

    // --- Window values -----------------------------------------------------------
    bool PeticionEnCurso = false;  // a request table is running
    bool CancelarEnvio = false;    // stop request and failure flag of the running table
    quint32 RelacionLeida = 1;     // ratio applied to the energies of the read
    quint16 ModeloLeido = 0;       // model code of the last model check
    comms::DestinoImei Imei;       // IMEI lookup result, kept until the window closes

    // The rows as read, newest month first (the list's default order).
    const QVector<FilaEnergias>& Filas() const { return lectura_.filas; }
    // Sort state: column, order, and the arrow a header shows (0 none, 1 ascending,
    // 2 descending).
    int ColumnaOrden() const { return columnaOrden_; }
    Qt::SortOrder Orden() const { return orden_; }
    int FlechaColumna(int columna) const;
    // True from the read command until it has ended (lookup included).
    bool Leyendo() const { return operacion_.EnCurso(); }

    // --- Controls ----------------------------------------------------------------
    QFrame* Frame2 = nullptr;
    QLabel* LblLisEquip = nullptr;
    std::array<QLabel*, 1> Label1{};
    QComboBox* CboMagnitud = nullptr;
    QComboBox* CboLinea8421 = nullptr;
    std::map<int, QPushButton*> CmdFichaEquipo;  // 0 read, 1 export, 2 close, 4 cancel
    QLabel* LblMensa = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTreeWidget* ListView1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    enum class ModoLectura { Energias, Modelo };

    // comms::VistaEnvio
    void Progreso(int valor, int maximo, bool visible) override;
    void mensa(const QString& texto) override;
    bool presenta_Datos(int IdRespuesta, const QByteArray& datos) override;
    QWidget* Padre() override { return this; }

    void construir();
    // The model check and, when the meter is the selected model, the energy read.
    // False when the window must close (lookup failure, model not confirmed).
    bool comprobarYLeer();
    void leerEnergias(int modelo);
    bool enviando(const comms::TablaPeticiones& tabla, ModoLectura modo);
    void caja(const QString& texto);
    void mostrarFila(int mes);
    void ordenar();
    void ponerFlechas(int columna, Qt::SortOrder orden);
    bool tresPorUno() const;
    int magnitud() const;
    QString parteLinea() const;
    QString parteMagnitud() const;

    ServiciosEnergias servicios_;
    comms::EjecutorPeticiones ejecutor_;
    ModoLectura modo_ = ModoLectura::Energias;
    int modeloRun_ = 0;           // model index of the run in progress
    bool leyendoEnergias_ = false;  // the blocks' table runs: the ratio goes first
    LecturaEnergias lectura_;
    std::array<QTreeWidgetItem*, kMesesEnergia> items_{};  // by month, whatever the order shown
    QStringList titulos_;                                  // column titles the list was last built with
    int columnaOrden_ = 0;
    Qt::SortOrder orden_ = Qt::DescendingOrder;
    std::array<int, 7> flechas_{};
    comms::OperacionVentana operacion_{&ejecutor_};  // the read in progress; a close waits for it
    QIcon flechaArriba_;
    QIcon flechaAbajo_;
};

}  // namespace quelvo::readings
