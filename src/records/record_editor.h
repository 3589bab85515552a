#pragma once
// The record editor: creates a new equipment record or changes the shown one.
// It adapts its fields to the connection kind and model, validates every field
// at once and then stores the record, tests the connection or searches a bus.
// The description box also takes three hidden keywords (trace window,
// manufacturer mode, bus-search button), compared by their SHA-256.
#include "records/connection_test.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvo::records {

// ---------------------------------------------------------------------------
// Validation (no window involved)

// The fields as the editor holds them.
struct CamposFicha {
    QString descripcion;
    QString cliente;
    QString instalacion;
    QString direccion;  // text of the address box
    QString puerto;     // text of the port box
    QString ip;         // IP address or host; the IMEI for kind 5
    QString telefono;
    std::array<QString, 3> lineas;  // names of lines L1..L3
    int modelo = -1;    // selected rows, -1 when none is selected
    int conexion = -1;
    int setting = -1;
};

// What is stored, after the checks, and the failed checks.
struct FichaVerificada {
    QString errores;  // one " - <text>\r\n" line per failed check, in order
    QString descripcion;
    QString cliente;
    QString instalacion;
    int direccion = 0;
    int puerto = 0;
    QString ip;
    QString telefono;
    std::array<QString, 3> lineas;
    int modelo = -1;
    int conexion = -1;
    int setting = -1;
    bool valida() const { return errores.isEmpty(); }
};

// The checks of every field, in order: client, installation, description,
// address 1..247, model (and the line names of 3x1 models), connection kind
// with its port, IP text or IMEI and phone. Values that the kind does not use
// become "-" (serial: IP and phone; GSM: IP; TCP/IP and gateway: phone; models
// other than 4 and 5: the line names). No selected kind is refused like kind 0.
FichaVerificada VerificarFicha(const CamposFicha& campos);

// The text of the box that lists the failed checks: L061, CR LF, the lines.
QString TextoErroresFicha(const QString& errores);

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

// What the editor needs of the main window. Every member may be left empty:
// then that step does nothing (guardar falls back to core::GuardarEquipo).
struct EnlaceEditor {
    std::function<QString()> idMostrado;                      // text of LblIdEquip
    std::function<void(const QString& id)> recargarYMostrar;  // CargarEquipos, ListView1Añadir, MostrarFicha
    std::function<void()> mostrarPrincipal;                   // show the main window again
    std::function<QPushButton*()> botonFabrica;               // CmdFichaEquipo(7) of the main window
    std::function<void()> mostrarTraza;                       // show the trace window
    // Stores the record; answers its id or 0 when the database refused it.
    std::function<qint64(qint64 id, const FichaVerificada& ficha)> guardar;
};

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

    void CambioConexion();
    void CambioModelo();
    void ActualizarVerificarFicha(int modo);
    void mensa(const QString& texto, int ms);
    void CerrarVentana();
    void Idiomas();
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
