#pragma once
// The settings file quelvo.INI: one-key access and the communication settings
// read at start-up into the program's state.
#include "core/communication_settings.h"

#include <QString>

namespace quelvo::core {

// One key of the program's own settings file (Programa::FicheroIni).
QString LeerIni(const QString& section, const QString& key);
// Writes one key of the program's settings file; false when the write failed.
bool EscribirIni(const QString& section, const QString& key, const QString& value);
// Language text told when the settings file could not be written.
inline constexpr int kTextoAjustesNoGrabados = 586;
// One key of any file in INI syntax.
QString LeerIniFichero(const QString& section, const QString& key, const QString& path);
bool EscribirIniFichero(const QString& section, const QString& key, const QString& value, const QString& path);

// The text cut to width characters or padded with blanks on the right to width.
QString TextoAncho(const QString& texto, int ancho);

// Lookup server address used when section DNS holds none of 5 to 40 characters.
QString DireccionDnsPorDefecto();

// Fills programa().Configuracion and programa().PreciosTarifa from the settings file.
void LeerConfiguracion();

}  // namespace quelvo::core
