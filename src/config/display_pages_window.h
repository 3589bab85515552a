#pragma once
// The display-page window FrmRegDisplay: reads the display program of the
// selected meter into an ordered list of pages, lets the user build a new one
// from the catalogue of the meter's model (copy button, drag and drop, Delete
// key, the model's page limit), save and load it as a display-program file, and
// program it through the one programming sequence.
//
// The window only loops and shows: the catalogue, the page bytes, the file and
// the request tables are display_pages.h's; the shared runner sends the rows.
// The configuration window opens it (hidden meanwhile) and is shown again by
// `alCerrar` once this window closes. While a table runs (the read on opening
// too) the user's close (exit button, Escape, close box) does nothing: the run
// goes on to its end with its boxes. The program's own close at its end stops the
// run after the row in progress, then closes.
#include "comms/request_runner.h"
#include "comms/window_operation.h"
#include "core/window_services.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace quelvo::config {

class FrmRegDisplay : public QWidget, public comms::VistaEnvio {
    Q_OBJECT
public:
    // `programa`: texts and the boxes' title; `servicios`: the sender services of
    // its runs; `ficheroCatalogo`: the DISPLAYnn.TXT of the language;
    // `indiceModelo`: the model index of the selected equipment; `imei`: for
    // connection kind 5, the opener's IMEI lookup (none: the record's host and port).
    FrmRegDisplay(core::ServiciosVentana programa, comms::ServiciosEnvio servicios, QString ficheroCatalogo,
                  int indiceModelo,
                  std::function<void()> alCerrar, QWidget* owner = nullptr,
                  comms::DestinoImei* imei = nullptr);
    ~FrmRegDisplay() override;

    // Buttons of CmdDisplay.
    enum Boton : int {
        kCopiar = 0, kGrabarFichero = 1, kLeerFichero = 2, kVaciar = 3, kProgramar = 4, kLeer = 5, kSalir = 99,
    };
    // Modes of LeerGrabarFicheroDisplay.
    static constexpr int kModoLeer = 3;
    static constexpr int kModoGrabar = 4;

    QListWidget* LstDisplayTodos = nullptr;
    QListWidget* LstDisplayProgramados = nullptr;
    std::map<int, QPushButton*> CmdDisplay;
    std::map<int, QGroupBox*> Frame2;  // 0: the frame around both lists
    std::map<int, QLabel*> LblC;       // 2: catalogue header, 0: programmed header
    QLabel* LblMensa = nullptr;
    int MaxRegistrosDisplay = 0;

    // The window's load: texts, catalogue, shown, then the meter's program read.
    void Cargar();
    void CargarRegistros();
    void CopiarRegistro();
    // A text dropped on the programmed list: appended under the page limit.
    void SoltarTexto(const QString& texto);
    void LeerGrabarFicheroDisplay(int modo);
    void VerificarDisplay();
    void LecturaParamDisplay(bool inicial);
    void OnOffBotonesEtiquetas(bool habilitar);
    // The user's close: nothing while a table runs.
    void Salir();

    bool Ocupado() const { return ocupado_; }

    // VistaEnvio
    void Progreso(int, int, bool) override {}
    void mensa(const QString& texto) override;
    bool presenta_Datos(int IdRespuesta, const QByteArray& datos) override;
    QWidget* Padre() override { return this; }

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Idiomas();
    // Appends pages under the limit; text 319, a blank and the limit when one did
    // not fit.
    void anadir(const QStringList& items);
    void error(const QString& texto);
    QString texto(int n) const { return programa_.textos(n); }

    core::ServiciosVentana programa_;
    QString ficheroCatalogo_;
    int indiceModelo_ = 0;
    std::function<void()> alCerrar_;
    QStringList catalogo_;
    bool ocupado_ = false;
    bool cerrada_ = false;
    std::unique_ptr<comms::EjecutorPeticiones> ejecutor_;
    comms::OperacionVentana operacion_;  // a close waits for the run in progress
};

}  // namespace quelvo::config
