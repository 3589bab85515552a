#pragma once
// The settings file quelvo.INI: one-key access and the communication settings
// read at start-up into the program's state.
#include "core/communication_settings.h"

#include <QString>

#include <functional>
#include <vector>

namespace quelvo::core {

// One key of the program's own settings file (Programa::FicheroIni).
QString LeerIni(const QString& section, const QString& key);
// Writes one key of the program's settings file; false when the write failed,
// and then `motivo` (when given) receives the system's words for it.
bool EscribirIni(const QString& section, const QString& key, const QString& value, QString* motivo = nullptr);
// Language text told when the settings file could not be written.
inline constexpr int kTextoAjustesNoGrabados = 586;
// What a box says when the settings file `fichero` could not be written:
// `aviso` (kTextoAjustesNoGrabados in the window's language), the file's path on
// a line of its own and, as a store's box gives the database's reason
// (TextoConMotivo), the system's reason on the next (a full disk, a read-only
// file system, permission denied), when there is one.
QString TextoAjustesNoGrabados(const QString& aviso, const QString& fichero, const QString& motivo);
// One key of any file in INI syntax.
QString LeerIniFichero(const QString& section, const QString& key, const QString& path);
bool EscribirIniFichero(const QString& section, const QString& key, const QString& value, const QString& path,
                        QString* motivo = nullptr);

// A writer of one key of a settings file: false when it could not be written, and
// then `motivo` (when given) receives the system's words for it.
using EscritorIni =
    std::function<bool(const QString& seccion, const QString& clave, const QString& valor, QString* motivo)>;
struct ClaveIni {
    QString seccion;
    QString clave;
    QString valor;
};
// Writes the keys in their order, each one tried whatever became of the others;
// false when any failed, and then `motivo` (when given) receives the first
// failure's reason.
bool EscribirClaves(const EscritorIni& escribir, const std::vector<ClaveIni>& claves, QString* motivo = nullptr);

// The text cut to width characters or padded with blanks on the right to width.
QString TextoAncho(const QString& texto, int ancho);

// Lookup server address used when section DNS holds none of 5 to 40 characters.
QString DireccionDnsPorDefecto();

// Fills programa().Configuracion and programa().PreciosTarifa from the settings file.
void LeerConfiguracion();

}  // namespace quelvo::core
