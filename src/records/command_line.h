#pragma once
// Command-line mode: a command line of "/"-separated KEY=value items describes
// one meter record. It is read into fourteen texts, completed and checked; when
// something is missing or wrong the user completes it in a modal dialog; then
// the record with the same description is updated, or a new one created, and
// shown as the selected equipment.
//
// Slots: 0 TEXT, 1 DIR, 2 PORT, 3 MODEL (model index), 4 SET (serial settings
// index), 5 LANG, 6 CONEX, 7 IP, 8 TEL, 9 CLIENTE, 10 NOMBRE, 11..13 EL1..EL3.
#include "core/database.h"
#include "records/record_rules.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quelvo::records {

class FrmFichas;

inline constexpr int kNumParametrosLinea = 14;
using ParametrosLineaComando = std::array<QString, kNumParametrosLinea>;

enum SlotLinea : int {
    kSlotTexto = 0,
    kSlotDireccion = 1,
    kSlotPuerto = 2,
    kSlotModelo = 3,
    kSlotSetting = 4,
    kSlotIdioma = 5,
    kSlotConexion = 6,
    kSlotIp = 7,
    kSlotTelefono = 8,
    kSlotCliente = 9,
    kSlotNombre = 10,
    kSlotL1 = 11,
    kSlotL2 = 12,
    kSlotL3 = 13,
};

// The result of reading one command line.
struct LecturaLineaComando {
    ParametrosLineaComando parametros;
    // Empty when the record can be stored without the dialog; otherwise the
    // pieces naming what is missing or refused, in the order they were found.
    QString error;
};

// Reads and completes a command line (the text without its double quotes). Pure:
// the language texts are the only outside input.
LecturaLineaComando LeerLineaComando(const QString& texto);

// The module-level table, refilled by every ProcesarLineaComando; the dialog
// reads and rewrites it.
ParametrosLineaComando& ParametrosLinea();

// What the acting pass needs of the rest of the program. Each member has a
// default that uses the program-wide database and main window; tests replace them.
struct EntornoLineaComando {
    // Shows the dialog over the owner with the error text; true when the user
    // accepted valid fields (which are then back in the table).
    std::function<bool(const QString& error, ParametrosLineaComando& parametros, QWidget* owner)> dialogo;
    // The id of the first record with that description (letter case ignored), 0 if
    // none; a failed lookup carries its reason.
    std::function<core::ResultadoEquipo(const QString& descripcion)> buscar;
    // Stores the record (id 0 adds one): the record's id, or the reason it was not stored.
    std::function<core::ResultadoEquipo(qint64 id, const ParametrosLineaComando& parametros)> guardar;
    // Reloads the records, refills the main list and shows the record with that id.
    std::function<void(qint64 id)> mostrar;
    // Title of the boxes, and the model pictures' folder of the dialog (empty: no picture).
    QString titulo;
    QString rutaImagenes;
};

// Writes the fields the dialog's accept button found valid back into the table:
// the description without quotation marks, the address and port boxes as typed
// (trimmed), the list positions, and the checked IP text, phone and line names
// ("-" where the kind or model uses none). Slot 5, the language, is untouched.
void EscribirCamposLineaComando(const CamposFicha& campos, const FichaVerificada& ficha,
                                ParametrosLineaComando& parametros);

// The modal dialog that completes a command line. Its lists are the model
// names and descriptions (entry 0 the placeholder) and the serial settings texts.
class FrmLineaComando : public QDialog {
    Q_OBJECT
public:
    FrmLineaComando(const QStringList& modelos, const QStringList& descripcionesModelos,
                    const QStringList& velocidades, QWidget* parent = nullptr);

    // Fills the dialog from the table and shows "Seleccione " and the error text.
    void Inicia(const QString& error, const ParametrosLineaComando& parametros);
    void ActualizarVerificarFicha();
    void CambioConexion();
    void CambioModelo();
    void mensa(const QString& texto, int ms);
    void CerrarVentana();
    void Idiomas();

    // The fields as they stand (texts trimmed, list positions).
    CamposFicha Campos() const;
    // "1" once the accept button found valid fields, else empty.
    QString Tag;
    // The table as the accept button wrote it back.
    ParametrosLineaComando Parametros;
    // Title of its boxes; folder of the model pictures (empty: no picture).
    QString Titulo;
    QString RutaImagenes;

    QLineEdit* TxtFichaEquipoDescripcion;
    QLineEdit* TxtFichaEquipoCliente;
    QLineEdit* TxtFichaEquipoInstalacion;
    QLineEdit* TxtFichaEquipoDireccion;
    QComboBox* CboFichaEquipoModelos;
    QComboBox* CboFichaEquipoConexion;
    QLineEdit* TxtFichaEquipoPuerto;
    QLineEdit* TxtTELGSM;
    QLineEdit* TxtFichaEquipoIp;
    QComboBox* CboSetting;
    QGroupBox* Fra3x1;
    std::array<QLineEdit*, 3> Txt3x1{};
    QLabel* PicFichaEquipoImagen;
    QLabel* LblFichaEquipoDescripcion;
    QLabel* LblMensa;
    std::array<QPushButton*, 2> CmdFichaEquipo{};
    std::array<QLabel*, 13> Label1{};

private:
    QStringList descripcionesModelos_;
};

// The default environment (program database, FrmLineaComando, the given main
// window: none shows nothing after the store).
EntornoLineaComando EntornoLineaComandoPrograma(FrmFichas* principal = nullptr);

// Reads the line into ParametrosLinea. With actuar false, returns the language
// code of the line ("00" without a usable LANG item). With actuar true, carries
// it out: the dialog when anything is missing or wrong (cancelling stores
// nothing), then the store by description and the selection of the record. A
// lookup or store the database refuses shows L062, stores nothing more and
// leaves the selection as it was (a failed lookup never adds a second record).
// Returns the language code in both cases.
// The first form acts with the program's environment and the main window as the
// dialog's owner.
QString ProcesarLineaComando(const QString& texto, bool actuar, FrmFichas* principal = nullptr);
QString ProcesarLineaComando(const QString& texto, bool actuar, const EntornoLineaComando& entorno,
                             QWidget* owner = nullptr);

// The program's command line as one text: the arguments after the program's own
// path (as QCoreApplication::arguments() lists them) joined by single blanks, with
// the blanks around it removed.
QString LineaComandoPrograma(const QStringList& argumentos);

}  // namespace quelvo::records
