#pragma once
// Arming an automatic run: the configuration check that guards the switch, the
// activation time as typed, and the switch's modes (off, armed and waiting,
// reading) with the waiting tick. Plain logic: the window collects its controls
// into these and shows what comes back.
#include "autoread/meter_tree.h"
#include "autoread/node_states.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quelvo::autoread {

// Format of the activation time box ("dd/mm/yyyy hh:nn") and of the clock.
inline const QString kFormatoActivacion = QStringLiteral("dd/MM/yyyy HH:mm");
inline const QString kFormatoReloj = QStringLiteral("dd/MM/yyyy HH:mm:ss");
inline constexpr int kLargoFecha = 16;

// The activation time of a text of exactly 16 characters "dd/mm/yyyy hh:nn"
// naming a real date and time, as the clock reads it (a QDateTime in Qt::UTC,
// standing for no zone, so that a time the local clock skips stays what was
// typed); nullopt for anything else.
std::optional<QDateTime> LeerActivacion(const QString& texto);

// What a clock showing the local time `instante` reads, in the same no-zone
// form (invalid for an invalid one).
QDateTime RelojDePared(const QDateTime& instante);

// What the configuration check looks at.
struct EntradaConfiguracion {
    QString fecha;
    QString intentos;
    const ArbolMedidores* arbol = nullptr;
    DatosSolicitados datos;
};

// True when the root is ticked and every other ticked node belongs to a 3x1
// meter, of either model (whose load curves are not read).
bool SoloTresPorUnoMarcados(const ArbolMedidores& arbol);

// The message of the last failing check (L460 date or attempts, "No existen
// Instalaciones" or L456 tree, L535 curves of 3x1 meters only, L464 no data);
// empty when the configuration is right.
QString ComprobarConfiguracion(const EntradaConfiguracion& entrada);

// The switch and its waiting tick.
class InterruptorAutomatico {
public:
    enum class Modo { Apagado, Esperando, Leyendo };
    enum class Tic { Esperar, Iniciar, Apagar };

    Modo modo() const { return modo_; }
    // "ON" while the mode is on, "OFF" after it went off (empty before first use).
    const QString& Tag() const { return tag_; }
    bool EnMarcha() const { return modo_ != Modo::Apagado; }
    bool PararSolicitado() const { return parar_; }
    int FaseAnimacion() const { return fase_; }

    // A click on the switch: when off, arms it if the check passed (true when it
    // did); when on, asks for the stop, which the next tick or the run honours.
    bool Pulsar(bool comprobacionCorrecta);
    // The waiting tick: the animation advances; once the local clock `ahora`
    // reads the activation time or a later one, the run starts (a stop asked for just before is not honoured);
    // otherwise a stop request turns the mode off.
    Tic Tick(const QDateTime& ahora, const QDateTime& activacion);
    // The run has started (the stop request is cleared) / is over.
    void ComenzarLectura();
    void ModoOff();
    // The stop request as the run sees it.
    void PedirParada() { if (EnMarcha()) parar_ = true; }

private:
    Modo modo_ = Modo::Apagado;
    QString tag_;
    bool parar_ = false;
    int fase_ = 1;
};

}  // namespace quelvo::autoread
