#pragma once
// The real-time analyser windows: FrmAnaliz (three-phase and 3x1 meters) and
// FrmAnalizMonoFas (single-phase meters). Each owns its value fields and runs its
// polling loop (SondeoAnalizador); the loop asks, decodes and decides, the window
// only shows. Both are loaded at their first opening and only hidden afterwards,
// so the caption and the last values stay until the next opening resets them.
//
// Stopping: Esc (the hidden Close button) and the close box stop the loop; the
// close box is refused while the loop runs and the loop hides the window when it
// has stopped, so a window never goes while its exchange is still on the link.
#include "readings/analyser_poll.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace quelvo::readings {

// The indicator's colour for each state.
QColor ColorDe(ColorIndicador color);

class VentanaAnalizador : public QWidget, public VistaAnalizador {
    Q_OBJECT

public:
    // Runs the loop with the window shown, then hides the window and shows
    // `Principal` again. Called by the main window's analyser command.
    void Pidiendo();
    // Every value field back to "." and the status line empty.
    void ResetValores();
    // The Esc key: the loop stops.
    void CmdCerrar_Click();
    // The invisible corner: shows the trace window in manufacturer mode.
    void Image1_DblClick();

    SondeoAnalizador& Sondeo() { return sondeo_; }
    QColor ColorIndicadorMostrado() const;

    // The main window, shown again when a run ends.
    QPointer<QWidget> Principal;
    // Shows the trace window; comms::MostrarAnalizador when left empty.
    std::function<void()> MostrarTraza;

    // --- Controls ---------------------------------------------------------------
    QLabel* LblEstado = nullptr;
    std::array<QLabel*, kCamposAnalizador + 1> LblMag{};  // only the window's own fields
    std::map<int, QLabel*> LblMagCos;
    QPushButton* CmdCerrar = nullptr;
    QLabel* Image1 = nullptr;

    // VistaAnalizador
    void mensa(const QString& texto) override;
    void Indicador(ColorIndicador color) override;
    void Mostrar(const ValoresAnalizador& valores) override;
    QWidget* Padre() override { return this; }

protected:
    VentanaAnalizador(TipoAnalizador tipo, ServiciosAnalizador servicios, QWidget* parent);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // A value field LblMag(indice) and a mark LblMagCos(indice), owned by the window.
    QLabel* NuevoValor(int indice);
    QLabel* NuevaMarca(int indice);
    // The activity indicator (Picture2, Picture3).
    QFrame* NuevoIndicador();
    // The window's common controls around its value panel.
    void Componer(QWidget* panel, QSize tamano);

private:
    bool saliendo() const { return saliendo_ && saliendo_(); }

    std::function<bool()> saliendo_;
    std::function<bool()> modoFabricante_;
    QFrame* indicador_ = nullptr;
    ColorIndicador color_ = ColorIndicador::Gris;
    SondeoAnalizador sondeo_;
};

class FrmAnaliz : public VentanaAnalizador {
    Q_OBJECT
public:
    explicit FrmAnaliz(ServiciosAnalizador servicios = ServiciosAnalizador::Programa(), QWidget* parent = nullptr);
    QFrame* Picture2 = nullptr;
};

class FrmAnalizMonoFas : public VentanaAnalizador {
    Q_OBJECT
public:
    explicit FrmAnalizMonoFas(ServiciosAnalizador servicios = ServiciosAnalizador::Programa(),
                              QWidget* parent = nullptr);
    QFrame* Picture3 = nullptr;
};

// The two analysers of a main window, each made at its first use and kept until
// this object goes.
class Analizadores {
public:
    explicit Analizadores(std::function<ServiciosAnalizador()> servicios = &ServiciosAnalizador::Programa);
    ~Analizadores();
    Analizadores(const Analizadores&) = delete;
    Analizadores& operator=(const Analizadores&) = delete;

    // The main window's analyser command: shows the analyser of the model index,
    // hides `principal` and polls; returns when the analyser has hidden itself
    // and shown `principal` again.
    void VentanaAnalizador(QWidget* principal, int modelo);

    FrmAnaliz* Trifasico();
    FrmAnalizMonoFas* Monofasico();

private:
    std::function<ServiciosAnalizador()> servicios_;
    std::unique_ptr<FrmAnaliz> trifasico_;
    std::unique_ptr<FrmAnalizMonoFas> monofasico_;
};

}  // namespace quelvo::readings
