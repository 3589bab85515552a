#pragma once
// Paced painting of a window while it talks to a meter. A run of requests changes
// the status line and the progress bar before every request; painting each change
// at once (a progress bar repaints itself synchronously) would put the paint
// between the end of a pause and the next request. While a PintadoEspaciado is
// alive, the window is painted at most once every `intervaloMs` of real time and
// only inside a wait that began after it (a pause or the wait for an answer) or
// while a modal box is up, never from a bare pass over the events: what the
// controls hold changes at once, only their painting waits. A held paint goes at
// the start of the first wait after its interval, so it is done long before that
// wait ends (a wait that outlasts another interval paints during it). Its end lets
// the last state paint at the next pass over the events.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quelvo::platform {

class PintadoEspaciado : public QObject {
public:
    // A few paints a second.
    static constexpr int kIntervaloMs = 250;

    // Paces the window of `control` (nothing for nullptr).
    explicit PintadoEspaciado(QWidget* control, int intervaloMs = kIntervaloMs);
    ~PintadoEspaciado() override;

    PintadoEspaciado(const PintadoEspaciado&) = delete;
    PintadoEspaciado& operator=(const PintadoEspaciado&) = delete;

    // Paints let through and held back so far.
    int Pintados() const { return pintados_; }
    int Retenidos() const { return retenidos_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void pedirPintado();
    qint64 restante() const;  // ms of the interval still to pass
    void alEmpezarEspera();

    QPointer<QWidget> ventana_;
    int intervaloMs_;
    int profundidad_;  // waits running when pacing began
    int gancho_ = 0;   // the clock's wait-start hook
    QElapsedTimer ultimo_;
    QTimer reintento_;
    bool pendiente_ = false;  // a paint was held back
    int pintados_ = 0;
    int retenidos_ = 0;
};

}  // namespace quelvo::platform
