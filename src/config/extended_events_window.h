#pragma once
// The extended-events window: reads the twelve event records of the three lines
// when it opens, shows them scaled, and clears one record, a line or all of them
// through the programming sequence, reading them again after a clear. The
// configuration window opens it (hidden meanwhile) and is shown again by
// `alCerrar` once this window closes. While a read or a clear runs the user's
// close (close button, Escape, close box) does nothing: the run goes on to its
// end. The program's own close at its end stops the run after the row in
// progress, then closes.
#include "comms/request_runner.h"
#include "comms/window_operation.h"
#include "config/extended_events.h"
#include "core/window_services.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvo::config {

class FrmEventosAmpliados : public QWidget, public comms::VistaEnvio {
    Q_OBJECT
public:
    // `programa`: texts and the boxes' title; `servicios`: the sender services of
    // its runs; `imei`: for connection kind 5, the opener's IMEI lookup (none: the
    // record's host and port).
    FrmEventosAmpliados(EscalaEventos escala, core::ServiciosVentana programa, comms::ServiciosEnvio servicios,
                        std::function<void()> alCerrar, QWidget* owner = nullptr,
                        comms::DestinoImei* imei = nullptr);
    ~FrmEventosAmpliados() override;

    // Buttons of CmdFichaEventosExtendidos.
    enum Orden : int { kLeer = 0, kBorrarTodos = 1, kCerrar = 2 };

    QWidget* Frame1 = nullptr;
    std::array<QGroupBox*, kLineasEventos> FraLinea{};
    std::array<QLabel*, kClasesEventos> LblMag{};
    // Column headers: 0..2 the dates of L1..L3, 3..5 their values.
    std::array<QLabel*, 2 * kLineasEventos> LblfFecha{};
    std::array<QLineEdit*, kNumEventos> TxtEventoNFecha{};
    std::array<QLineEdit*, kNumEventos> TxtEventoNValor{};
    // 0..11 clear one record, 12..14 the records of a line.
    std::array<QPushButton*, kNumEventos + kLineasEventos> CmdFichaEquipo{};
    std::array<QPushButton*, 3> CmdFichaEventosExtendidos{};
    QLabel* LblMensa = nullptr;

    // The model code and the line names; a 3x1 meter of code 8421 shows the
    // names on the line frames.
    void CargarModeloNombres(const QString& codigo, const QString& nombre1, const QString& nombre2,
                             const QString& nombre3);
    void MuestraPide();
    void Solicitar();
    void ResetEventosSuelto(int indice);
    void ResetEventosLinea(int boton);  // 12..14
    void ResetearTodos();
    void SalVentana();

    bool Ocupado() const { return ocupado_; }

    // VistaEnvio
    void Progreso(int, int, bool) override {}
    void mensa(const QString& texto) override;
    bool presenta_Datos(int IdRespuesta, const QByteArray& datos) override;
    QWidget* Padre() override { return this; }

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void Idioma();
    void OnOffBotones(bool habilitar);
    void ResetEtiquetas();
    TextosMagnitud magnitudes() const;
    void borrar(const PlanProgramacion& plan);
    QString texto(int n) const { return programa_.textos(n); }

    core::ServiciosVentana programa_;
    EscalaEventos escala_;
    std::function<void()> alCerrar_;
    bool ocupado_ = false;
    bool cerrado_ = false;
    std::unique_ptr<comms::EjecutorPeticiones> ejecutor_;
    comms::OperacionVentana operacion_;  // a close waits for the run in progress
};

}  // namespace quelvo::config
