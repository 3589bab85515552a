#pragma once
// What the factory window programs, as plain data: the checks made before
// anything is sent, with their texts in a fixed order, and the write plan of the
// ticked boxes (the enable row first, then clock, day tables and holidays,
// change dates, display pages, clears, load curve, password, frame format and
// serial number).
#include "comms/request_runner.h"
#include "config/dst_dates.h"
#include "config/read_plans.h"
#include "core/tariff_tables.h"
#include "factory/factory_data.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelvo::factory {

// The pre-check's texts that are the system's own.
inline const QString kTextoSinOpciones = QStringLiteral("No existen opciones de programación seleccionadas");
inline const QString kTextoErrorPassword = QStringLiteral("Error Valor Password (0~65535)");
inline const QString kTextoErrorNumeroSerie = QStringLiteral("Error Valor Nº de serie (0~9999999)");
inline const QString kTextoAniosNoConsecutivos = QStringLiteral(" - Años no consecutivos en las fechas de cambio");

inline constexpr int kTextoErrorProgramacion = 433;  // heads the pre-check's error box
inline constexpr int kPasswordMaximo = 65535;
inline constexpr int kNumeroSerieMaximo = 9999999;
inline constexpr int kCapacidadCurva = 9000;
inline constexpr int kBorradoEnergia = 0xFF00;

// What the window holds for a programming run, besides its lists and the shared
// tables.
struct ValoresProgramacion {
    int indiceModelo = 0;        // CboFichaEquipoModelos
    SeleccionEscritura marcas{};  // Check1(0..10)
    int LstTipoCurva = 0;        // index into kPeriodosCurvaFabrica
    QString TxtNuevoPassword;
    int CboSetting2 = 0;         // frame format to program
    QString TxtSerialNumber;
    QDateTime ahora;             // the PC's clock (naive local time) for the clock write
};

// ---- Checks of the panels ---------------------------------------------------

// The tables check: for each day table whose first period, trimmed, is not 10
// characters long, its name (text 499 + table) and a line break.
QString VerificarTablasAntesEnviar(const core::TablasDia& tablas, const config::Textos& textos);

// The change list made into frames: empty when they were built; else one error
// line ending in a line break (a count other than 25: " - ", text 89 and the
// count in brackets; a row not in the factory form: " - ", text 87, a blank and
// the row; years not consecutive: the fixed line). `tramas` is set only when
// built.
QString CrearTramaFechasCambio(const QStringList& filas, std::optional<config::TramasFechasCambio>& tramas,
                               const config::Textos& textos);

// The programmed pages made into page bytes (padded with 255 to the model's page
// limit): empty when built; else text 321 and " Display" for an empty list, text
// 319, a blank and the limit for too many pages, or the display work's text of a
// page without a code (config::kTextoPaginaSinCodigo), a blank and the page, for
// a page whose code is not in the code table (never sent as byte 0).
QString CrearTramaDisplay(const QStringList& paginas, int indiceModelo, QByteArray& bytes,
                          const config::Textos& textos);

// ---- Pre-send checks and the plan ---------------------------------------------

struct VerificacionProgramacion {
    QString fallos;  // empty: the plan may be sent
    // Built by the checks of the ticked boxes, for the plan.
    std::optional<config::TramasFechasCambio> tramasCambio;
    QByteArray bytesDisplay;
    comms::TablaPeticiones escriturasTablas;
};

// The pre-send checks of the ticked boxes, in this order: no box ticked (the
// fixed text, alone); day tables (empty tables, or an entry whose field does not
// fit a byte); change dates; display pages; password (digits only, 0..65535);
// serial number (digits only, 0..9999999). Each fault stands on its own line.
VerificacionProgramacion VerificarProgramacion(const ValoresProgramacion& v, const ListasFabrica& listas,
                                               const core::TablasDia& tablas, const core::Festivos& festivos,
                                               const config::Textos& textos);

// The write plan of the ticked boxes after checks that passed (at most 51 rows).
comms::TablaPeticiones Reprogramar(const ValoresProgramacion& v, const VerificacionProgramacion& verificacion,
                                   const config::Textos& textos);

}  // namespace quelvo::factory
