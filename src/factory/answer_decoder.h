#pragma once
// The factory window's decoder: the data bytes of one answered factory row,
// chosen by its answer tag (IdFabrica), turned into the values the window shows,
// its panel lists and the shared day tables and holiday calendar. It never
// fails and shows nothing: a tag it does not know (a write row's among them)
// and an answer shorter than its registers change nothing; bytes beyond them
// are ignored.
#include "config/read_plans.h"
#include "core/tariff_tables.h"
#include "factory/factory_data.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <variant>

namespace quelvo::factory {

// What decoding reads of the window.
struct ContextoDecodificador {
    int indiceModelo = 0;                 // the window's chosen model index
    const QStringList* catalogo = nullptr;  // LstDisplayTodos: catalogue items of that model
    QDateTime ahora;                      // the PC's clock as a naive local time, for the clock check
};

// Where decoding writes.
struct DestinoLectura {
    ResultadoLectura& resultado;
    ListasFabrica& listas;
    core::TablasDia& tablas;
    core::Festivos& festivos;
};

// Language texts of the season and weekday labels.
inline constexpr int kTextoVerano = 68;
inline constexpr int kTextoInvierno = 69;
inline constexpr int kTextoDesconocido = 387;
inline constexpr int kTextoPrimerDiaSemana = 491;  // 491 + weekday 0..6
inline constexpr int kTextoDiaLaborable = 498;     // day type 0; 1..3 are texts 480..482
inline constexpr int kTextoPrimerTipoDia = 480;

// Season word of register 766: 0 winter, 0xFF00 summer.
inline constexpr int kEstacionInvierno = 0;
inline constexpr int kEstacionVerano = 0xFF00;

// The decoded values, one type per kind of factory answer.
struct ModeloFabrica {        // Modelo: model index of the code, 0 outside the table
    int indice = 0;
};
struct FirmwareFabrica {      // Firmware: TextoFirmware of the word
    QString texto;
};
struct TipoCurvaFabrica {     // Curva: index into kPeriodosCurvaFabrica, 0 for a period not there
    int indice = 0;
};
struct RelojFabrica {         // Reloj: "dd/mm/yy hh:mm:ss" and its colour against the PC's clock
    QString texto;
    unsigned color = kColorFechaNormal;
};
struct BorradoEnergiaFabrica {  // BorradoEnergia: date of the last energy clear
    QString fecha;
};
struct BaseCambiosFabrica {   // CambiosBase: starts the daylight-saving rows over
    int base = 0;
};
struct FilasCambiosFabrica {  // CambiosFilas..+4: factory rows to add to LstCambiosFecha
    QStringList filas;
};
struct TablaDiaFabrica {      // TablaLista0, TablaLista1, Tabla2..: day table 0..7 (at most its periods)
    int tabla = 0;
    QStringList periodos;
};
struct FestivosFabrica {      // Festivos..+11: holidays of month 1..12 (at most a month's keys)
    int mes = 1;
    QStringList claves;
};
struct DisplayFabrica {       // Display: the programmed pages, catalogue items of the model
    QStringList paginas;
};
struct EstacionFabrica {      // Estacion: summer, winter or unknown
    QString texto;
};
struct DiaSemanaFabrica {     // DiaSemana: weekday, line break, day type
    QString texto;
};
struct NumeroSerieFabrica {   // NumeroSerie: the double word as a whole number
    QString texto;
};

// Nothing (std::monostate): a tag that is no factory read, or an answer shorter
// than its registers.
using RespuestaFabrica =
    std::variant<std::monostate, ModeloFabrica, FirmwareFabrica, TipoCurvaFabrica, RelojFabrica, BorradoEnergiaFabrica,
                 BaseCambiosFabrica, FilasCambiosFabrica, TablaDiaFabrica, FestivosFabrica, DisplayFabrica,
                 EstacionFabrica, DiaSemanaFabrica, NumeroSerieFabrica>;

// The answer of tag `IdRespuesta` (Numero of an IdFabrica) decoded by its
// decoder. `primerAnioCambios` is the four-digit year of the next
// daylight-saving row (base year + 2000 + rows read so far).
RespuestaFabrica DecodificarRespuestaFabrica(int IdRespuesta, const QByteArray& datos,
                                             const ContextoDecodificador& contexto, int primerAnioCambios,
                                             const config::Textos& textos);

// Puts a decoded value where it goes: the window's values, its panel lists, the
// shared day tables (and the two sorted lists of tables 0 and 1) and holidays.
void PonerRespuesta(const RespuestaFabrica& respuesta, DestinoLectura& destino);

// Decodes one answer and puts it in place; true when the tag is one of the
// factory reads and the answer held its registers.
bool presenta_Datos(int IdRespuesta, const QByteArray& datos, const ContextoDecodificador& contexto,
                    const config::Textos& textos, DestinoLectura& destino);

}  // namespace quelvo::factory
