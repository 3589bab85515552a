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

// Decodes one answer; true when the tag is one of the factory reads and the
// answer held its registers.
bool presenta_Datos(int IdRespuesta, const QByteArray& datos, const ContextoDecodificador& contexto,
                    const config::Textos& textos, DestinoLectura& destino);

}  // namespace quelvo::factory
