#include "factory/answer_decoder.h"

#include "comms/modbus_codec.h"
#include "config/answer_decoding.h"
#include "config/display_pages.h"
#include "config/dst_dates.h"
#include "core/answer_bytes.h"
#include "core/meter_kinds.h"
#include "factory/read_plan.h"

#include <algorithm>

namespace quelvo::factory {
namespace {

inline constexpr int kBytesTablaDia = core::kLongitudTramaTablaDia;
inline constexpr int kBytesFestivos = core::kLongitudTramaFestivos;
inline constexpr int kBytesBloqueCambios = 40;
inline constexpr int kBytesReloj = 6;
inline constexpr int kBytesSerie = 4;
inline constexpr int kTiposDia = 4;

int palabra(const QByteArray& datos, int desde = 0)
{
    return core::PalabraEn(datos, desde);
}

bool entre(int n, IdFabrica primero, int cuantos)
{
    return n >= Numero(primero) && n < Numero(primero) + cuantos;
}

int indiceCurva(int minutos)
{
    const auto it = std::find(kPeriodosCurvaFabrica.begin() + 1, kPeriodosCurvaFabrica.end(), minutos);
    return it == kPeriodosCurvaFabrica.end() ? 0 : static_cast<int>(it - kPeriodosCurvaFabrica.begin());
}

void tablaDia(int tabla, const QByteArray& datos, DestinoLectura& d)
{
    const QStringList periodos = config::DecodificarTablaDia(datos);
    auto& fila = d.tablas[static_cast<std::size_t>(tabla)];
    for (int k = 0; k < periodos.size() && k < core::kPeriodosPorTabla; ++k) {
        fila[static_cast<std::size_t>(k)] = periodos[k];
        if (tabla < static_cast<int>(d.listas.LstTou.size())) {
            QStringList& lista = d.listas.LstTou[static_cast<std::size_t>(tabla)];
            lista.insert(std::upper_bound(lista.begin(), lista.end(), periodos[k]), periodos[k]);
        }
    }
}

void festivos(int mes, const QByteArray& datos, DestinoLectura& d)
{
    const QStringList claves = config::DecodificarFestivosMes(mes, datos);
    auto& fila = d.festivos[static_cast<std::size_t>(mes)];
    for (int k = 0; k < claves.size() && k < core::kFestivosPorMes; ++k)
        fila[static_cast<std::size_t>(k)] = claves[k];
}

QString textoEstacion(int palabra, const config::Textos& textos)
{
    if (palabra == kEstacionInvierno)
        return textos(kTextoInvierno);
    if (palabra == kEstacionVerano)
        return textos(kTextoVerano);
    return textos(kTextoDesconocido);
}

QString textoDiaSemana(int dia, int tipo, const config::Textos& textos)
{
    const QString d = dia < 7 ? textos(kTextoPrimerDiaSemana + dia) : textos(kTextoDesconocido);
    QString t = textos(kTextoDesconocido);
    if (tipo == 0)
        t = textos(kTextoDiaLaborable);
    else if (tipo < kTiposDia)
        t = textos(kTextoPrimerTipoDia + tipo - 1);
    return d + QChar('\n') + t;
}

}  // namespace

bool presenta_Datos(int id, const QByteArray& datos, const ContextoDecodificador& c, const config::Textos& textos,
                    DestinoLectura& d)
{
    ResultadoLectura& r = d.resultado;
    auto tiene = [&datos](int bytes) { return datos.size() >= bytes; };

    if (entre(id, IdFabrica::CambiosFilas, config::kBloquesCambios)) {
        if (!tiene(kBytesBloqueCambios))
            return false;
        const int primerAnio = static_cast<int>(d.listas.LstCambiosFecha.size()) + r.AnoBaseCambios + 2000;
        for (const config::FechaCambio& f : config::DecodificarFechasCambio(datos.left(kBytesBloqueCambios), primerAnio))
            d.listas.LstCambiosFecha << config::FilaFabrica(f);
        return true;
    }
    if (id == Numero(IdFabrica::TablaLista0) || id == Numero(IdFabrica::TablaLista1) ||
        entre(id, IdFabrica::Tabla2, core::kNumTablasDia - 2)) {
        if (!tiene(kBytesTablaDia))
            return false;
        const int tabla = id < Numero(IdFabrica::Tabla2) ? id - Numero(IdFabrica::TablaLista0)
                                                         : id - Numero(IdFabrica::Tabla2) + 2;
        tablaDia(tabla, datos.left(kBytesTablaDia), d);
        return true;
    }
    if (entre(id, IdFabrica::Festivos, 12)) {
        if (!tiene(kBytesFestivos))
            return false;
        festivos(id - Numero(IdFabrica::Festivos) + 1, datos.left(kBytesFestivos), d);
        return true;
    }

    switch (static_cast<IdFabrica>(id)) {
    case IdFabrica::Modelo:
        if (!tiene(2))
            return false;
        r.IndiceModeloLeido = core::IndiceDeCodigoModelo(palabra(datos));
        return true;
    case IdFabrica::Firmware:
        if (!tiene(2))
            return false;
        r.TxtFirmware = config::TextoFirmware(static_cast<quint8>(datos[0]), static_cast<quint8>(datos[1]));
        return true;
    case IdFabrica::Curva:
        if (!tiene(2))
            return false;
        r.LstTipoCurva = indiceCurva(palabra(datos));
        return true;
    case IdFabrica::Reloj:
        if (!tiene(kBytesReloj))
            return false;
        r.TxtFechaEquipo = config::DecodificarReloj(datos).value_or(QString());
        r.ColorFechaEquipo = config::RelojDesfasado(r.TxtFechaEquipo, c.ahora) ? kColorFechaDesfasada
                                                                                 : kColorFechaNormal;
        return true;
    case IdFabrica::BorradoEnergia:
        if (!tiene(kBytesReloj))
            return false;
        r.TxtFechaclear = config::DecodificarBorradoEnergia(datos).value_or(QString());
        return true;
    case IdFabrica::CambiosBase:
        if (!tiene(2))
            return false;
        r.AnoBaseCambios = palabra(datos);
        d.listas.LstCambiosFecha.clear();
        return true;
    case IdFabrica::Display:
        d.listas.LstDisplayProgramados =
            c.catalogo ? config::PaginasDeBytes(datos, *c.catalogo, c.indiceModelo) : QStringList();
        return true;
    case IdFabrica::Estacion:
        if (!tiene(2))
            return false;
        r.LblEstacion = textoEstacion(palabra(datos), textos);
        return true;
    case IdFabrica::DiaSemana:
        if (!tiene(4))
            return false;
        r.LblDiaSemana = textoDiaSemana(palabra(datos), palabra(datos, 2), textos);
        return true;
    case IdFabrica::NumeroSerie:
        if (!tiene(kBytesSerie))
            return false;
        r.TxtSerialNumber = QString::number(comms::BytesAPalabraDoble(datos));
        return true;
    default:
        return false;
    }
}

}  // namespace quelvo::factory
