#pragma once
// The factory window's own link to its meter, apart from the window: the serial
// settings and frame formats it offers, the values it keeps in section
// PRODUCCION of the program's settings file (read with their start-up
// corrections, written back as typed), and the check of the connection fields
// before every run.
#include "core/settings.h"
#include "factory/factory_data.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quelvo::factory {

// Language texts of the connection check.
inline constexpr int kTextoDireccion = 93;
inline constexpr int kTextoPuerto = 94;
inline constexpr int kTextoModelo = 13;

// Texts of the serial settings of the link (CboSetting) and of the frame
// formats to program (CboSetting2), by index.
QStringList ListaAjustesSerie();
// Load-curve periods (LstTipoCurva): index 0 "No Definido", then 5, 15, 30 and
// 60 minutes.
QStringList ListaTiposCurva();
// Minutes of a LstTipoCurva index 1..4; 0 for index 0 or any other.
int MinutosTipoCurva(int indice);

using LectorIni = std::function<QString(const QString& seccion, const QString& clave)>;
using EscritorIni = core::EscritorIni;

// The values the window starts with: a missing or empty key reads as 0 (indexes)
// or "2" (texts); VEL1 outside 0..2 gives 2, VEL2 outside 0..2 gives 0, MODELO
// outside 0..numModelos gives 0; an address that is not a whole number 1..247
// and a port that is not one of 1..15 give "2". Nothing is shown.
AjustesProduccion LeerAjustesProduccion(const LectorIni& leer, int numModelos);

// Writes VEL1, VEL2, MODELO, DIRECCION and PUERTO in this order, as they stand;
// false when any of them could not be written (every one is tried), and then
// `motivo` (when given) receives the reason of the first failure.
bool GrabarAjustesProduccion(const EscritorIni& escribir, const AjustesProduccion& ajustes, QString* motivo = nullptr);

// What the check before a run looks at.
struct CamposConexion {
    QString direccion;        // Txt(1)
    QString puerto;           // TxtFichaEquipoPuerto
    int modelo = 0;           // model index chosen (0 none)
    bool programar = false;   // the program button, not the read button
    bool borrarCurva = false; // Check1(6): load-curve clear with its period
    int tipoCurva = 0;        // LstTipoCurva index
};

// The check's fault text: one line (text and line break) for each field that
// fails, in this order: address (not a whole number 1..247), port (not a whole
// number 1..16), model (none chosen), and, for the program button only, a
// load-curve clear without a period on a model other than index 5. Empty when
// the run may go.
QString FallosConexion(const CamposConexion& campos, const std::function<QString(int)>& textos);

}  // namespace quelvo::factory
