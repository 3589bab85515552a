#pragma once
// Program-wide values of the main program, set at start-up and kept for its life.
// Windows and services receive this object (programa()) instead of reaching for
// scattered globals.
#include "core/communication_settings.h"
#include "core/tariff_tables.h"

#include <QString>
#include <QStringList>

#include <array>

namespace quelvo::core {

struct Programa {
    // Paths, all built on the program's folder (see InicializarConstantes).
    QString RutaApp;        // program folder, ending in '/'
    QString RutaImagenes;   // RutaApp + "server/images/"
    QString RutaIdiomas;    // RutaApp + "LANG/"
    QString FicheroIni;     // RutaApp + "quelvo.INI"
    QString FicheroBD;      // RutaApp + "quelvo.db"
    QString FicheroIdioma;  // RutaIdiomas + "IDIOMA" + CodigoIdioma + ".TXT"
    QString CodigoIdioma = QStringLiteral("00");
    // The display-page catalogue of the language: RutaIdiomas + "DISPLAY" + CodigoIdioma + ".TXT".
    QString FicheroCatalogoDisplay() const
    {
        return RutaIdiomas + QStringLiteral("DISPLAY") + CodigoIdioma + QStringLiteral(".TXT");
    }

    QString TituloPrograma = QStringLiteral("Quelvo ");
    QString TextoVersion;   // "v. 3.9"
    QString FechaVersion;   // "20/03/18"

    bool ModoFabricante = false;
    int Saliendo = 0;

    ConfiguracionComunicaciones Configuracion;
    std::array<float, 5> PreciosTarifa{0.25f, 0.25f, 0.25f, 0.25f, 0.25f};  // 1..4 used

    // The tariff day tables and the holiday calendar, shared by the configuration
    // and factory windows and the day-table editor (handed to them by their links).
    TablasDia TablasTou;
    Festivos TablaFestivos;

    // Modem call state: set while the modem dialog holds a data call.
    bool ModemConectado = false;
    bool CancelarModem = false;

    // Language tables: TextosIdioma 0..699 (section G), TextosWeb 0..70 (section F).
    QStringList TextosIdioma;
    QStringList TextosWeb;
};

// The one program-wide instance.
Programa& programa();

// Line break of every message of the program (CR LF) and the carriage return.
inline const QString kSaltoLinea = QStringLiteral("\r\n");
inline const QString kRetornoCarro = QStringLiteral("\r");

}  // namespace quelvo::core
