#pragma once
// The main window: the equipment list and the selected equipment.
//
// The selected equipment is what the display controls show; only MostrarFicha
// fills them, always from a row of the list. Function windows read the display
// controls (public members below) each time they start a run of requests, or the
// same values through EquipoSeleccionado(), which the program hands to its
// database as the selected equipment's source.
//
// The command buttons CmdFichaEquipo (indexes 0..12 and 99) are created here from
// the button table kBotonesFichas and connected to CmdFichaEquipo_Click(index);
// the commands and the table live in main_window_commands.cpp.
//
// One exchange with a meter at a time in the whole program (Turno()): while a
// window's run goes on out of sight (a programming whose configuration window
// was closed, a connection test whose editor was closed), no button starts a
// command, each saying why, and the user's close ends the program only once that
// run has ended; their boxes do not hold the run up. The list stays usable
// meanwhile; the run keeps to its own record.
#include "comms/window_operation.h"
#include "core/database.h"
#include "records/record_rules.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quelvo::records {

class FrmEditarFicha;
class FrmFichas;

// One button of the main window's CmdFichaEquipo array.
struct BotonFichas {
    int indice;
    const char* diseno;              // design caption; nullptr for a picture button
    void (*comando)(FrmFichas& v);   // what a click does; nullptr: nothing
    bool conRegistros;               // enabled only while the table holds records
    bool rechazadoConModem;          // refused while a modem call is up
};

// The buttons, in index order: 0..12 and 99.
extern const std::array<BotonFichas, 14> kBotonesFichas;
// The button of an index; nullptr for an index without a button.
const BotonFichas* BotonFichasDe(int indice);

// Number of columns of the equipment list.
inline constexpr int kColumnasLista = 17;

// The 17 texts of the list row of one record: 0 id (at least 4 characters, blanks
// on the right), 1 model index, 2 connection kind, 3 settings index, 4 description,
// 5 client, 6 installation, 7 address (right-aligned in 7), 8 model name,
// 9 connection text, 10 port (right-aligned in 7), 11 IP, 12 serial settings text,
// 13 phone, 14..16 line names. A model, kind or settings index without an entry
// shows an empty name.
QStringList FilaEquipo(const core::TipoEquipo& e, const core::BaseDatosEquipos& base,
                       const QStringList& textosConexion);

// Text right-aligned in 7 characters: the last 7 of nine blanks and the trimmed text.
QString AlineadoDerecha7(const QString& texto);

class FrmFichas : public QWidget {
    Q_OBJECT

public:
    // Builds the window and runs its load (texts, lists, first record shown).
    // The lists come from `base`, normally the program's core::baseDatos().
    explicit FrmFichas(core::BaseDatosEquipos& base = core::baseDatos(), QWidget* parent = nullptr);
    ~FrmFichas() override;

    // --- Operations of the window --------------------------------------------
    void Iniciar();
    void ListView1_Ini();
    // Refills the list from the loaded records and sets the record buttons.
    void ListView1Anadir();
    // Shows the list row of that id as the selected equipment. An id that no row
    // has changes nothing and answers false.
    bool MostrarFicha(const QString& id);
    void CambioConexion();
    void CambioModelo();
    // Reloads the records from the database, refills the list and shows `id`
    // (or, when it is not listed, the list's first row).
    void RecargarYMostrar(const QString& id);

    // A row of the list clicked by the user (refused while a modem call is up).
    void ListView1_ItemClick(QTreeWidgetItem* item);
    // A column header clicked: descending on a new column, else the order flips.
    void ListView1_ColumnClick(int columna);

    // The selected equipment as the display shows it.
    core::EquipoMostrado EquipoSeleccionado() const;
    // Numeric value of LblIdEquip's caption.
    qint64 IdEquipoSeleccionado() const;
    // Id text of the list's first row (current sort order), empty when none.
    QString IdPrimeraFila() const;

    // Sort state of the list.
    int ColumnaOrden() const { return columnaOrden_; }
    Qt::SortOrder OrdenLista() const { return orden_; }
    // Path of the picture shown, empty when none.
    QString RutaImagenMostrada() const { return rutaImagen_; }
    core::BaseDatosEquipos& Base() const { return base_; }

    // --- Commands of the buttons (main_window_commands.cpp) --------------------
    void CmdFichaEquipo_Click(int index);
    void NuevaEditarFicha(int nueva);
    void eliminar();
    void Cargar_ConfigEq();
    void VentanaAnalizador();
    void VentanaWeb();
    void VentanaEnergias();
    void VentanaCurvaCargas();
    void VentanaFabrica();
    void VentanaConfiguracionPrograma();
    void VentanaGSM();
    void VentanaAuomatica();
    void Idiomas();

    // Shows the trace window; set by the program (the list heading and the
    // picture open it by double-click in manufacturer mode).
    std::function<void()> MostrarTraza;
    // Opens the real-time analyser of the selected equipment and returns when it
    // has closed; set by the program, which holds the reading windows.
    std::function<void()> AbrirAnalizador;
    // Opens the load-curve window (the 3x1 one when true) for the selected
    // equipment in place of this one; set by the program.
    std::function<void(bool tresPorUno)> AbrirCurvaCargas;
    // Opens the configuration window for the selected equipment; set by the
    // program, which holds the configuration window.
    std::function<void()> AbrirConfiguracion;
    // Shows the energy window for the selected equipment without waiting (this
    // window then hides itself); set by the program.
    std::function<void()> AbrirEnergias;
    // Shows the factory window (creating it when it is not loaded) without
    // waiting; this window then hides itself. Set by the program.
    std::function<void()> AbrirFabrica;
    // Shows the automatic-reading window without waiting (this window then
    // hides itself); set by the program.
    std::function<void()> AbrirAutomatico;

    // The program's one exchange at a time, handed to the windows this one opens
    // whose runs may go on after they are closed.
    const std::shared_ptr<comms::TurnoEnlace>& Turno() const { return turno_; }
    // True when no run holds the turn; otherwise a box that does not hold up that
    // run tells the user why nothing starts, and false.
    bool EnlaceLibre();

    // The manufacturer keyword of the record editor: the factory button gets the
    // opposite of its enabled state (its visibility untouched); answers the new
    // state.
    bool AlternarFabrica();

    // The web window that button 99 shows in place of this one; set by the
    // program once both windows are loaded. Without one the button does nothing.
    void EstablecerVentanaWeb(QWidget* web);

    // --- Controls -------------------------------------------------------------
    QGroupBox* Frame1 = nullptr;  // display of the selected equipment, never enabled
    QLineEdit* TxtFichaEquipoDescripcion = nullptr;
    QLineEdit* TxtFichaEquipoCliente = nullptr;
    QLineEdit* TxtFichaEquipoInstalacion = nullptr;
    QLineEdit* TxtFichaEquipoDireccion = nullptr;
    QComboBox* CboFichaEquipoModelos = nullptr;   // list index = model index
    QComboBox* CboFichaEquipoConexion = nullptr;  // list index = connection kind
    QLineEdit* TxtFichaEquipoPuerto = nullptr;
    QLineEdit* TxtFichaEquipoIp = nullptr;
    QComboBox* CboSetting = nullptr;              // list index = settings index
    QLineEdit* TxtTELGSM = nullptr;
    QLabel* LblIdEquip = nullptr;                 // hidden; id of the shown record
    QLabel* PicFichaEquipoImagen = nullptr;       // model picture
    QLabel* LblFichaEquipoDescripcion = nullptr;  // model description
    QFrame* Fra3x1 = nullptr;                     // line names, models 4 and 5
    std::array<QLabel*, 3> Lbl3x1{};              // names of lines L1..L3
    std::array<QLabel*, 13> Label1{};             // field labels 0..9, "L1:".."L3:" 10..12
    std::array<QGroupBox*, 2> Frame2{};           // 0 list, 1 command buttons
    QLabel* LblLisEquip = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QLabel* LblModem = nullptr;                   // "EL MODEM ESTA CONECTADO"
    std::map<int, QPushButton*> CmdFichaEquipo;   // 0..12 and 99

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void construirFicha();
    void construirImagen();
    void construirBotones();
    void construirLista();
    void colocar();
    // The record editor, created at its first opening and only hidden when closed.
    FrmEditarFicha& Editor();
    void seleccionar(QComboBox* combo, int indice);
    void habilitarBoton(int indice, bool habilitado);
    void ordenar();
    // "EL MODEM ESTA CONECTADO" and what is refused with the modem on: a box
    // that does not hold up a run going on (a closed window's), else one that waits.
    void AvisoModem(const QString& accion);

    core::BaseDatosEquipos& base_;
    int columnaOrden_ = 0;
    Qt::SortOrder orden_ = Qt::DescendingOrder;
    QString rutaImagen_;
    std::unique_ptr<FrmEditarFicha> editor_;
    std::shared_ptr<comms::TurnoEnlace> turno_ = std::make_shared<comms::TurnoEnlace>();
    // The user's close waits for the turn to come free.
    bool cierreEsperando_ = false;
    // The box that refused a command waits for the turn to come free, to go.
    bool avisoOcupadoPendiente_ = false;
    QPointer<QWidget> web_;
    bool llenando_ = false;
    // A mouse button is down on the list: the press itself shows the row, so a
    // current-row change made by that press is not taken twice.
    bool pulsando_ = false;
};

}  // namespace quelvo::records
