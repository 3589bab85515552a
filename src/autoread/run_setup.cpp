/*
 * Checks the activation text and the user's choices before a run, and drives the on/off switch.
 * Pulsar arms the switch only after a passing check; when the switch is already on, it only asks
 * for a stop. Tick advances the animation phase and says whether to start the reading, turn off,
 * or keep waiting. ComenzarLectura marks the reading as begun.
 */
#include "autoread/run_setup.h"

#include "core/language.h"
#include "core/numbers.h"

namespace quelvo::autoread {

std::optional<QDateTime> LeerActivacion(const QString& texto)
{
    // The positions are fixed: a two-digit day and month, a four-digit year, a two-digit hour and
    // minute, with '/', ' ' and ':' between them. Leading zeros are required.
    if (texto.size() != kLargoFecha || texto[2] != QLatin1Char('/') || texto[5] != QLatin1Char('/') ||
        texto[10] != QLatin1Char(' ') || texto[13] != QLatin1Char(':'))
        return std::nullopt;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15})
        if (texto[i] < QLatin1Char('0') || texto[i] > QLatin1Char('9'))
            return std::nullopt;
    const QDate fecha(texto.mid(6, 4).toInt(), texto.mid(3, 2).toInt(), texto.left(2).toInt());
    const QTime hora(texto.mid(11, 2).toInt(), texto.mid(14, 2).toInt());
    // QDate and QTime reject impossible values, such as day 31 in a 30-day month or hour 24.
    if (!fecha.isValid() || !hora.isValid())
        return std::nullopt;
    // The time is kept as UTC so it is compared as the clock reads, with no zone shift.
    return QDateTime(fecha, hora, Qt::UTC);
}

QDateTime RelojDePared(const QDateTime& instante)
{
    return instante.isValid() ? QDateTime(instante.date(), instante.time(), Qt::UTC) : QDateTime();
}

bool SoloTresPorUnoMarcados(const ArbolMedidores& arbol)
{
    if (!arbol.RaizMarcada())
        return false;
    for (int i = 1; i < arbol.Cuenta(); ++i) {
        const NodoArbol& n = arbol.Nodo(i);
        if (n.marcado && !SinCurvasAutomaticas(n.datos.modelo))
            return false;
    }
    return true;
}

QString ComprobarConfiguracion(const EntradaConfiguracion& e)
{
    QString mensaje = core::TextoIdioma(460);
    const double intentos = core::ValorNumerico(e.intentos);
    // Message 460 is cleared only for a one-character positive attempts count and a valid time.
    // The later checks overwrite the message, so the last failing check decides what is shown.
    if (e.intentos.size() == 1 && intentos > 0 && LeerActivacion(e.fecha))
        mensaje.clear();

    const ArbolMedidores* arbol = e.arbol;
    if (arbol && arbol->SoloRaiz())
        mensaje = QStringLiteral("No existen Instalaciones");
    else if (!arbol || arbol->Vacio() || !arbol->RaizMarcada())
        mensaje = core::TextoIdioma(456);

    bool curvas = false;
    for (bool c : e.datos.curvas)
        curvas = curvas || c;
    if (curvas && arbol && arbol->Cuenta() > 1 && SoloTresPorUnoMarcados(*arbol))
        mensaje = core::TextoIdioma(535);

    if (!e.datos.Alguno())
        mensaje = core::TextoIdioma(464);
    return mensaje;
}

bool InterruptorAutomatico::Pulsar(bool comprobacionCorrecta)
{
    // While the switch is on, a press never turns it off directly: it only sets the stop request
    // that Tick acts on.
    if (tag_ != QLatin1String("ON")) {
        if (!comprobacionCorrecta)
            return false;
        tag_ = QStringLiteral("ON");
        modo_ = Modo::Esperando;
        parar_ = false;
        return true;
    }
    parar_ = true;
    return false;
}

InterruptorAutomatico::Tic InterruptorAutomatico::Tick(const QDateTime& ahora, const QDateTime& activacion)
{
    // The phase cycles 2, 3, 4, 5: from 5 it resets to 1 and then steps to 2.
    if (fase_ > 4 || fase_ <= 0)
        fase_ = 1;
    ++fase_;
    // Clock readings, not instants: a time the clock skips at the spring change
    // (02:30 when 02:00 becomes 03:00) is reached as soon as the clock shows a
    // later one.
    if (activacion.isValid() && RelojDePared(ahora) >= RelojDePared(activacion))
        return Tic::Iniciar;
    if (parar_) {
        ModoOff();
        parar_ = false;
        return Tic::Apagar;
    }
    return Tic::Esperar;
}

void InterruptorAutomatico::ComenzarLectura()
{
    modo_ = Modo::Leyendo;
    parar_ = false;
}

void InterruptorAutomatico::ModoOff()
{
    tag_ = QStringLiteral("OFF");
    modo_ = Modo::Apagado;
    fase_ = 1;
}

}  // namespace quelvo::autoread
