#pragma once
// The factory window FrmFabrica of the manufacturer mode: it reads chosen groups
// of one meter's settings and programs a chosen set of them over a serial line of
// its own (address, COM port, serial settings and model kept in section
// PRODUCCION), never the selected equipment of the main window. It hosts the
// day-table, display and daylight-saving panels and the factory settings file.
//
// The window only loops and shows: the read and write plans are run by the
// shared request runner (a 50 ms pause before every row, the window's stop flag),
// each answer goes through the factory decoder, and the window puts the values
// into its controls.
//
// It is unloaded when it closes: closing writes PRODUCCION back and shows the
// main window again. A close asked for during a run is refused: the run is told
// to stop after its current row, and the window closes once the run has ended.
#include "comms/request_runner.h"
#include "comms/window_operation.h"
#include "config/window_link.h"
#include "core/tariff_tables.h"
#include "factory/factory_data.h"
#include "factory/factory_window_settings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quelvo::config {
class FrmTablasDias;
}

namespace quelvo::factory {

class PanelCambiosFabrica;
class PanelDisplayFabrica;
class PanelTablasFabrica;

// What the window needs of the program. Programa() gives the program's own
// services; tests give their own.
struct EnlaceFabrica : config::EnlaceVentanaPrograma {
    QStringList modelos;                          // names of models 0 (placeholder) .. NumModelos
    LectorIni leerIni;                            // the program's settings file
    EscritorIni escribirIni;
    QString ficheroIni;                           // its path, as a failure to write it is told
    comms::FuncionEnvio enviar;                   // the request sender
    std::function<void(int ms)> pausa;            // the window's pause (PausaC)
    core::TablasDia* tablas = nullptr;            // the shared day tables
    core::Festivos* festivos = nullptr;           // the shared holidays

    // The program's settings file, texts, clock, tables, sender and pause; the
    // main window's operations and the model names are the caller's to fill.
    static EnlaceFabrica Programa();
};

class FrmFabrica : public QWidget, public comms::VistaEnvio {
    Q_OBJECT

public:
    // Buttons of CmdProgramarLeer and CmdFabrica.
    static constexpr int kBotonProgramar = 0;
    static constexpr int kBotonLeer = 1;
    static constexpr int kBotonCargarFichero = 0;
    static constexpr int kBotonGrabarFichero = 1;
    static constexpr int kBotonParar = 2;

    explicit FrmFabrica(EnlaceFabrica enlace, QWidget* parent = nullptr);
    ~FrmFabrica() override;

    // --- Start and the connection ---------------------------------------------
    void Idiomas();
    void Iniciar();
    void ResetFechaDispositivo();
    void CboFichaEquipoModelos_Click();
    // The check before a run (the read button: kBotonLeer; the program button:
    // kBotonProgramar); a failure is shown and answers false.
    bool VerificarDatosConex(int boton);
    // What the connection fields hold now.
    CamposConexion Campos(int boton) const;
    AjustesProduccion Ajustes() const;

    // --- Buttons ------------------------------------------------------------------
    void CmdProgramarLeer_Click(int index);
    void CmdFabrica_Click(int index);
    void CmdTonto_Click(int index);
    void Frame1_DblClick(int index);

    // --- Runs -------------------------------------------------------------------
    bool LecturaModelo();
    void LeerDatosEquipo();
    void ResetValoresAntesDeLeer();
    void Programar();
    bool Enviando(const comms::TablaPeticiones& tabla);
    bool EnCurso() const { return operacion_.EnCurso(); }
    void mensa(const QString& texto, int ms);

    // --- The selections and what the panels hold --------------------------------
    SeleccionLectura Lecturas() const;
    SeleccionEscritura Escrituras() const;
    ListasFabrica Listas() const;
    void PonerListas(const ListasFabrica& listas, PartesFichero partes);
    // The weekday tables the day-table editor's accept hands over.
    void CopiarTablasEditor(const QStringList& verano, const QStringList& invierno);
    // The modal day-table editor of this window (created at first use).
    config::FrmTablasDias& TablasDias();

    // --- VistaEnvio -----------------------------------------------------------------
    void Progreso(int valor, int maximo, bool visible) override;
    void mensa(const QString& texto) override { mensa(texto, 0); }
    bool presenta_Datos(int IdRespuesta, const QByteArray& datos) override;
    QWidget* Padre() override { return this; }

    // --- Window values ------------------------------------------------------------
    int IndiceModeloLeido = 0;
    int AnoBaseCambios = 0;
    bool CancelarEnvio = false;

    // --- Controls -------------------------------------------------------------------
    std::map<int, QGroupBox*> Frame1;  // 0 connection, 1 programming, 2 reading, 3 change dates,
                                       // 4 two tables, 5 display, 6 results, 7 table summaries
    QWidget* Picture1 = nullptr;
    QWidget* Picture2 = nullptr;
    std::map<int, QLineEdit*> Txt;     // 1: the address
    QLineEdit* TxtFichaEquipoPuerto = nullptr;
    QComboBox* CboSetting = nullptr;
    QComboBox* CboFichaEquipoModelos = nullptr;
    std::array<QCheckBox*, kGruposLectura> ChkkLectura{};
    std::array<QCheckBox*, kGruposEscritura> Check1{};
    QLineEdit* TxtNuevoPassword = nullptr;
    QComboBox* CboSetting2 = nullptr;
    QComboBox* LstTipoCurva = nullptr;
    QLineEdit* TxtFechaEquipo = nullptr;
    QLabel* LblEstacion = nullptr;
    QLabel* LblDiaSemana = nullptr;
    QLineEdit* TxtFechaclear = nullptr;
    QLineEdit* TxtFirmware = nullptr;
    QLineEdit* TxtSerialNumber = nullptr;
    std::array<QPushButton*, 2> CmdProgramarLeer{};
    std::array<QPushButton*, 3> CmdFabrica{};
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* LblMensa = nullptr;
    std::map<int, QLabel*> LblC;

    PanelTablasFabrica& PanelTablas() const { return *tablasPanel_; }
    PanelCambiosFabrica& PanelCambios() const { return *cambiosPanel_; }
    PanelDisplayFabrica& PanelDisplay() const { return *displayPanel_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    QWidget* construirIzquierda();
    QWidget* construirDerecha();
    void construirResultados();
    void ponerColorFecha(unsigned color);
    // What the result fields show, and showing a read's values in them.
    ResultadoLectura leerCampos() const;
    void mostrarLectura(const ResultadoLectura& r);
    // Shows what a run's decoding left in lectura_, listas_ and the shared tables.
    void mostrarDecodificado();
    void habilitarAreas(bool habilitar);
    void ficheroFabrica(bool grabar, int tipoDialogo, PartesFichero partes);
    QString texto(int n) const { return enlace_.programa.textos(n); }
    void caja(const QString& mensaje);

    EnlaceFabrica enlace_;
    core::TablasDia tablasPropias_;    // used when the caller gives no shared tables
    core::Festivos festivosPropios_;
    PanelTablasFabrica* tablasPanel_ = nullptr;
    PanelCambiosFabrica* cambiosPanel_ = nullptr;
    PanelDisplayFabrica* displayPanel_ = nullptr;
    config::FrmTablasDias* tablasDias_ = nullptr;
    comms::EjecutorPeticiones* ejecutor_ = nullptr;
    ResultadoLectura lectura_;
    ListasFabrica listas_;
    QStringList catalogo_;
    comms::OperacionVentana operacion_;  // the read or programming in progress; a close waits for it
    bool ocupado_ = false;
    unsigned colorFecha_ = kColorFechaNormal;
    bool catalogoAvisado_ = false;  // a catalogue file that cannot be read has been told in this window
};

}  // namespace quelvo::factory
