#pragma once
// The record editor: creates a new equipment record or changes the shown one.
// It adapts its fields to the connection kind and model, validates every field
// at once and then stores the record, tests the connection or searches a bus.
// The description box also takes three hidden keywords (trace window,
// manufacturer mode, bus-search button), compared by their SHA-256.
#include "comms/window_operation.h"
#include "core/database.h"
#include "core/window_services.h"
#include "records/connection_test.h"
#include "records/record_rules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QPoint;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvo::records {

// ---------------------------------------------------------------------------
// Hidden keywords

// Compares description texts, trimmed and in upper case, with the SHA-256 (hex)
// of the three keywords. It reacts to a change of the text: the same keyword
// typed again without the text changing to something else between does nothing.
class PalabrasClave {
public:
    enum class Palabra { Ninguna, Traza, Fabricante, Busqueda };
    // Hashes of the build (quelvo_deploy.h).
    PalabrasClave();
    PalabrasClave(QByteArray trazaSha256, QByteArray fabricanteSha256, QByteArray busquedaSha256);

    // The keyword that the new text makes, or Ninguna (also when the text read
    // as the same keyword before this change).
    Palabra Cambio(const QString& texto);
    // Forgets the last text (the opener put a new text in the box).
    void Reiniciar(const QString& texto);

private:
    Palabra Clasificar(const QString& texto) const;
    QByteArray traza_, fabricante_, busqueda_;
    Palabra ultima_ = Palabra::Ninguna;
};

// ---------------------------------------------------------------------------
// The window

// What the editor's opener hands over: the lists to choose from and the record
// shown in the main window (a new record starts with its connection data).
struct AperturaEditor {
    bool nueva = true;
    QStringList velocidades;           // serial settings texts, entry 0 first
    QStringList modelos;               // model names, row 0 the placeholder
    QStringList descripcionesModelos;  // their descriptions
    QStringList conexiones;            // the six connection-kind texts
    QString rutaImagenes;              // folder of the model pictures
    core::EquipoMostrado equipo;       // the record shown in the main window
};

// How the editor's accept button ends.
enum class ModoFicha : int {
    Guardar = 0,    // validate and store
    Test = 1,       // validate, then the connection test
    Busqueda = 99,  // validate, then the bus search
};

// What the editor needs of the main window. Every member may be left empty:
// then that step does nothing (guardar falls back to core::GuardarEquipo; the
// texts, title and mode are the program's).
struct EnlaceEditor {
    core::ServiciosVentana programa;  // texts, title, mode; show the main and trace windows
    std::function<QString()> idMostrado;                      // text of LblIdEquip
    std::function<void(const QString& id)> recargarYMostrar;  // CargarEquipos, ListView1Añadir, MostrarFicha
    // Turns the main window's factory button to the opposite of its enabled state
    // (its visibility untouched) and answers the new state; nothing when the
    // program has no factory window, so the keyword switches the mode alone.
    std::function<std::optional<bool>()> alternarFabrica;
    // Stores the record: its id, or the reason the database refused it.
    std::function<core::ResultadoEquipo(qint64 id, const FichaVerificada& ficha)> guardar;
    // Turns the manufacturer mode on or off (the keyword); read back through
    // programa.modoFabricante.
    std::function<void(bool activo)> fijarModoFabricante;
    // The program's one exchange at a time, held by the connection test and the
    // bus search (the editor may be closed during a test, which goes on).
    std::shared_ptr<comms::TurnoEnlace> turno;

    // The program's texts, title, clock, mode and the mode's switch; the rest is
    // the main window's to fill.
    static EnlaceEditor Programa();
};

// Stores a checked record in `base` (id 0 adds one), the address as its number.
core::ResultadoEquipo GuardarFicha(core::BaseDatosEquipos& base, qint64 id, const FichaVerificada& ficha);

class FrmEditarFicha : public QWidget {
    Q_OBJECT
public:
    explicit FrmEditarFicha(EnlaceEditor enlace, QWidget* owner = nullptr);

    // Controls, named as the rest of the program knows them.
    QLineEdit* TxtFichaEquipoDescripcion;
    QLineEdit* TxtFichaEquipoCliente;
    QLineEdit* TxtFichaEquipoInstalacion;
    QLineEdit* TxtFichaEquipoDireccion;
    QComboBox* CboFichaEquipoModelos;
    QComboBox* CboFichaEquipoConexion;
    QLineEdit* TxtFichaEquipoPuerto;
    QLineEdit* TxtFichaEquipoIp;
    QComboBox* CboSetting;
    QLineEdit* TxtTELGSM;
    std::array<QLineEdit*, 3> Txt3x1;
    std::array<QLabel*, 14> Label1;
    QLabel* LblFichaEquipoDescripcion;
    QLabel* PicFichaEquipoImagen;
    QFrame* Fra3x1;
    QLabel* LblMensa;
    std::array<QPushButton*, 4> CmdFichaEquipo;

    QString Tag;  // "NUEVA" or "EDITA"
    bool Buscando = false;
    bool CancelarBusqueda = false;
    bool Testeando = false;

    // Description and picture of each model index (filled by the opener).
    QStringList DescripcionesModelos;
    QString RutaImagenes;

    // Fills the lists, the caption and every field for a new record or for the
    // shown one, then shows the editor centred on `centro`.
    void Abrir(const AperturaEditor& apertura, const QPoint& centro);

    void CambioConexion();
    void CambioModelo();
    void ActualizarVerificarFicha(ModoFicha modo);
    void mensa(const QString& texto, int ms);
    void CerrarVentana();
    void Idiomas();
    QString Texto(int n) const;  // program text n
    void Test();
    void BuscadorEquipos();

    // The opener sets the description: no keyword acts on it.
    void PonerDescripcion(const QString& texto);
    // The fields as they stand.
    CamposFicha Campos() const;

    // Hashes of the keywords (tests use their own).
    PalabrasClave& Claves() { return claves_; }

    // The link used by the test and the search (the program's by default).
    FuncionEnviador Enviar;
    FuncionConsultaDns ConsultarDns;
    // The values the test and the search read from the fields.
    DatosConexion DatosDeCampos() const;

    void CmdFichaEquipo_Click(int index);

    // Length limit of the IP box: 15 while kind 5 is chosen, else 40.
    int LimiteIp() const { return limiteIp_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DescripcionEditada(const QString& texto);
    void BotonesPrincipales(bool habilitar);

    EnlaceEditor enlace_;
    PalabrasClave claves_;
    int limiteIp_ = 40;
};

}  // namespace quelvo::records
