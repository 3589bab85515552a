/*
 * Fills the program-wide file paths from the program folder. It also gives the log's time stamp,
 * the control-character filter for text that goes into the log, and the window caption.
 */
#include "relaytool/tool_state.h"

namespace quelvo::relaytool {

void IniciarGlobales(Globales& g, const QString& carpeta)
{
    g.Carpeta = carpeta;
    // For example "/opt/q" becomes "/opt/q/", so the settings file is "/opt/q/quelvorele.INI".
    if (!g.Carpeta.endsWith(QChar('/')) && !g.Carpeta.endsWith(QChar('\\')))
        g.Carpeta += QChar('/');
    g.FicheroIni = g.Carpeta + kNombrePrograma + QStringLiteral(".INI");
    g.FicheroLog = g.Carpeta + kNombrePrograma + QStringLiteral(" Log.txt");
}

QString SelloTiempo(const QDateTime& momento)
{
    return momento.toString(QStringLiteral("dd/MM/yy HH:mm:ss")) + QStringLiteral("  ");
}

QString SelloTiempo() { return SelloTiempo(QDateTime::currentDateTime()); }

QString SinControles(QString texto)
{
    // Works on its own copy of the text, changing each character in place.
    for (auto& c : texto)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QChar(' ');
    return texto;
}

QString TituloVentana(int mayor, int menor)
{
    return QStringLiteral("  quelvorele  State Relay   v.%1.%2").arg(mayor).arg(menor);
}

}  // namespace quelvo::relaytool
