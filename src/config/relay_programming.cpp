/*
 * Builds the table of relay buttons and turns a pressed button, with the field the window gives
 * for it, into a programming plan and a command. BotonesRele holds one static table built by three
 * small makers, and BotonReleDe looks a button up in it. PlanRele turns the field into a register
 * value according to the button's setting kind, queues the write, then queues two read-backs.
 * OrdenRele wraps PlanRele in a callback, so the plan is only built when the command runs.
 */
#include "config/relay_programming.h"

#include "comms/modbus_codec.h"

namespace quelvo::config {

namespace {

inline constexpr int kRegistrosRele = 4;      // 625..628
inline constexpr int kRegistrosReles3x1 = 9;  // 627..635
inline constexpr int kCifrasCampoRele = 5;     // the boxes take five characters

// Single-relay entry: not in the 3x1 block and no line. Mode and state buttons leave error and
// maximo at 0.
BotonRele unico(int boton, AjusteRele ajuste, int registro, int texto, int error = 0, int maximo = 0)
{
    return BotonRele{boton, false, -1, ajuste, registro, texto, error, maximo};
}

// Mode or state of 3x1 line n. There is no field check, so error and maximo are 0.
BotonRele linea(int boton, int n, AjusteRele ajuste, int registro, int texto)
{
    return BotonRele{boton, true, n, ajuste, registro, texto, 0, 0};
}

// Time or current shared by the 3x1 block: no line (-1), checked against maximo.
BotonRele bloque(int boton, AjusteRele ajuste, int registro, int texto, int error, int maximo)
{
    return BotonRele{boton, true, -1, ajuste, registro, texto, error, maximo};
}

}  // namespace

const std::vector<BotonRele>& BotonesRele()
{
    using A = AjusteRele;
    // A time or current beyond its limit, or not a number, is refused with the
    // text of that field: L209 for a time, L211 for a current.
    static const std::vector<BotonRele> botones = {
        unico(9, A::Modo, 626, 206),
        unico(10, A::Estado, 625, 207),
        unico(11, A::Tiempo, 627, 208, 209, kMaximoTiempoRele),
        unico(13, A::Intensidad, 628, 210, 211, kMaximoIntensidadRele),
        bloque(18, A::Intensidad, 628, 210, 211, kMaximoIntensidadRele),
        bloque(19, A::Tiempo, 627, 208, 209, kMaximoTiempoRele),
        linea(20, 0, A::Modo, 632, 206),
        linea(21, 0, A::Estado, 629, 207),
        linea(22, 1, A::Modo, 633, 206),
        linea(23, 1, A::Estado, 630, 207),
        linea(24, 2, A::Modo, 634, 206),
        linea(25, 2, A::Estado, 631, 207),
    };
    // The static local is built on the first call and returned by reference, so later calls see
    // the same table.
    return botones;
}

std::optional<BotonRele> BotonReleDe(int boton)
{
    // Linear search that returns a copy of the first match. Each button number appears once in the
    // table.
    for (const BotonRele& b : BotonesRele())
        if (b.boton == boton)
            return b;
    return std::nullopt;
}

int ValorModoRele(int indice)
{
    // The position counts from 1: index 0 gives 1 and index 2 gives 3. Any negative index, not
    // only -1, gives 0.
    return indice < 0 ? 0 : indice + 1;
}

int ValorEstadoRele(int indice)
{
    // Only index 0 gives kEstadoReleOn. Index 1, or -1 for no entry, gives kEstadoReleOff.
    return indice == 0 ? kEstadoReleOn : kEstadoReleOff;
}

std::optional<int> ValorCampoRele(const QString& texto, int maximo)
{
    return NumeroTecleado(texto, maximo, kCifrasCampoRele);
}

PlanProgramacion PlanRele(const BotonRele& boton, const CampoRele& campo, const Textos& textos)
{
    PlanProgramacion plan;
    int valor = 0;
    // Mode and state always produce a value. Only time and current can refuse.
    switch (boton.ajuste) {
    case AjusteRele::Modo:
        valor = ValorModoRele(campo.indice);
        break;
    case AjusteRele::Estado:
        valor = ValorEstadoRele(campo.indice);
        break;
    case AjusteRele::Tiempo:
    case AjusteRele::Intensidad: {
        const auto v = ValorCampoRele(campo.texto, boton.maximo);
        // On a refusal the plan carries only the error text, with no write and no read, and is
        // returned at once.
        if (!v) {
            plan.error = textos(boton.textoError);
            return plan;
        }
        valor = *v;
        break;
    }
    }
    // The write is queued ahead of the reads, so the read-backs show the value just written.
    plan.escrituras.push_back(comms::FilaEscritura(boton.registro, comms::EnteroABytes(valor),
                                                   comms::kIdRespuestaSinDatos, textos(boton.textoAjuste)));
    // tresPorUno chooses the block to read back. Entries made by bloque and linea read the
    // 9-register 3x1 block, and entries made by unico read the 4-register single relay block.
    if (boton.tresPorUno)
        plan.lectura.push_back(FilaLeer(kRegistroReles3x1, kRegistrosReles3x1, IdRespuesta::Reles3x1, textos(343)));
    else
        plan.lectura.push_back(FilaLeer(kRegistroRele, kRegistrosRele, IdRespuesta::Rele, textos(190)));
    plan.lectura.push_back(FilaLeer(kRegistroConfiguracion, kRegistrosConfiguracion, IdRespuesta::Configuracion,
                                    textos(180)));
    return plan;
}

OrdenProgramacion OrdenRele(const BotonRele& boton, const CampoRele& campo, const Textos& textos,
                            std::function<void()> antes)
{
    OrdenProgramacion o;
    o.pregunta = textos(205);
    // The button, field and texts are captured by value, so the plan uses the field as it was when
    // OrdenRele was called.
    o.preparar = [boton, campo, textos] { return PlanRele(boton, campo, textos); };
    o.estadoDesbloqueo = textos(108);
    // The setting's text gets a blank on each side, so the result reads text 212, " ", the
    // setting's text, " ", then text 213 or 214.
    const QString ajuste = QLatin1Char(' ') + textos(boton.textoAjuste) + QLatin1Char(' ');
    o.textoExito = textos(212) + ajuste + textos(213);
    o.textoFallo = textos(212) + ajuste + textos(214);
    // With no `antes`, botones keeps its default. Otherwise the callback runs `antes` only when
    // called with false, and does nothing when called with true.
    if (antes)
        o.botones = [antes = std::move(antes)](bool habilitar) {
            if (!habilitar)
                antes();
        };
    return o;
}

}  // namespace quelvo::config
