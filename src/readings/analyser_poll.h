#pragma once
// The polling loop of the real-time analysers, apart from their windows: it looks
// a kind-5 meter's address up, then asks the meter for its instantaneous values
// over and over (three-phase transformer meters: the ratio once first), with the
// fixed pauses between requests, until it is told to stop or a request fails.
// Each answer is decoded (analyser_values.h) and handed to the window to show.
//
// The requests go straight to the sender, one at a time: the analysers run no
// request table. The sender, the lookup, the pause, the selected equipment and the
// ratio store come in ServiciosAnalizador, so a test runs the loop without a window.
#include "comms/request_runner.h"
#include "core/database.h"
#include "core/window_services.h"
#include "readings/analyser_values.h"

#include <QString>

#include <functional>

class QWidget;

namespace quelvo::readings {

enum class TipoAnalizador {
    Trifasico,   // FrmAnaliz: every model but the single-phase ones
    Monofasico,  // FrmAnalizMonoFas: model indexes 1 and 7
};

// The analyser of a model index.
TipoAnalizador AnalizadorDeModelo(int modelo);

// Colours of the activity indicator.
enum class ColorIndicador {
    Gris,      // before the first request
    Rojo,      // a request is out
    Amarillo,  // the first read of a cycle is shown
    Verde,     // the second read is shown: a complete refresh
};

// Pauses of a cycle, in ms.
inline constexpr int kPausaEntreLecturas = 200;   // after the ratio and after the first read
inline constexpr int kPausaEntreCiclos = 1500;    // after the second read

// Status text while the IMEI lookup runs.
using comms::kSolicitandoDns;

// What the window shows of the loop.
class VistaAnalizador {
public:
    virtual ~VistaAnalizador() = default;
    // The status line (LblEstado); the window processes pending events.
    virtual void mensa(const QString& texto) = 0;
    virtual void Indicador(ColorIndicador color) = 0;
    // Every value field and mark as they now read.
    virtual void Mostrar(const ValoresAnalizador& valores) = 0;
    // Parent of the failure boxes.
    virtual QWidget* Padre() { return nullptr; }
};

struct ServiciosAnalizador {
    // Texts, the title of the failure boxes and the selected equipment (read once
    // at the start of a run).
    core::ServiciosVentana programa;
    comms::FuncionEnvio enviar;
    comms::FuncionConsultaDns consultar;
    // Keeps a ratio read from the meter in the selected record (RelacionTransformacion).
    std::function<void(qint32)> guardarRelacion;
    // The window's pause (PausaC): waits ms, ending at once when `detener` is set.
    std::function<void(int ms, const bool& detener)> pausa;
    // Of the analyser windows: true while the program ends (a close goes through,
    // the main window stays hidden).
    std::function<bool()> saliendo;

    // The program's texts, title, mode and selected equipment, sender and lookup,
    // the database's ratio store, a pause on the platform clock and the exit flag.
    static ServiciosAnalizador Programa();
};

class SondeoAnalizador {
public:
    SondeoAnalizador(TipoAnalizador tipo, VistaAnalizador& vista,
                     ServiciosAnalizador servicios = ServiciosAnalizador::Programa());

    // One run, from the reset of the fields to the end of the loop: returns once
    // Detener was called (after the exchange in progress, or at once during a
    // pause after one more request), or after a failed lookup or request has
    // shown its box. A call while a run is in progress does nothing.
    void Pidiendo();
    // Asks the run to stop (Esc, the close box).
    void Detener();

    bool EnCurso() const { return enCurso_; }
    bool Detenido() const { return detener_; }
    TipoAnalizador Tipo() const { return tipo_; }
    // RelacionLeida: the ratio applied to currents and powers (1 unless read).
    qint32 RelacionLeida() const { return relacion_; }
    const ValoresAnalizador& Valores() const { return valores_; }

private:
    bool Decodificar(PeticionAnalizador p, const QByteArray& datos, int modelo);
    void Caja(const QString& texto);

    TipoAnalizador tipo_;
    VistaAnalizador& vista_;
    ServiciosAnalizador servicios_;
    ValoresAnalizador valores_;
    qint32 relacion_ = 1;
    bool detener_ = false;
    bool enCurso_ = false;
};

}  // namespace quelvo::readings
