#pragma once
// Answers of the local XML service: the page texts and prices, the meter list,
// the stored monthly energies and their increments with costs, and the stored
// load curve, with the CSV and binary tariff-file texts of the export orders.
// Plain functions of the database and of the values passed in; they never speak
// to a meter and never show anything.
//
// Line ends: CR (13) alone inside the answers of orders 2, 3, 7, 9 and 0 and in
// rows; CSV lines end with CR LF. Numbers carry "." in the XML; CSV numbers carry
// the configured decimal separator. Every value placed in the XML is escaped.
#include "core/database.h"
#include "core/settings.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace quelvo::web {

// Parameters 0..7 of the requests, kept from one request to the next.
using ParametrosWeb = std::array<QString, 8>;

// The four CSV separators (field, decimal, date, time).
struct SeparadoresCsv {
    QChar campo = u'.';
    QChar decimal = u'.';
    QChar fecha = u'.';
    QChar hora = u'.';
};
// The characters of core::kSeparadores chosen by CSV0..CSV3 (an index outside 0..8 counts as 0).
SeparadoresCsv SeparadoresConfigurados(const core::ConfiguracionComunicaciones& c);

// One meter of the list of order 2.
struct EquipoWeb {
    QString id;           // IdEquipo as text
    QString modelo;       // description of the record's model
    QString descripcion;  // the record's description
    int indiceModelo = 0;
};

// What the data answers read besides their parameters.
struct ContextoWeb {
    QSqlDatabase db;
    QStringList textosWeb;               // section F, index = key number
    std::array<float, 5> precios{};      // tariff prices 1..4 (index 0 unused); the price check changes them
    SeparadoresCsv separadores;
};

// Export texts left by an answer in export mode: the CSV text and the content of
// a binary tariff file (load curve only).
struct TextosExportacion {
    QString csv;
    QByteArray tar;
};

inline const QString kErrorPrecios = QStringLiteral("Error al procesar los precios de tarifas");
inline const QString kPrecioIncorrecto = QStringLiteral("Valor incorrecto precio tarifa ");
// Row sent instead of the samples by the load-curve answer in export mode.
inline const QString kFilaCurvaExportada = QStringLiteral("<r f='1602150715' d=' ' c=' ' v=' ' />");

// Text with &, <, >, ' and " written as character entities.
QString EscaparXml(const QString& texto);

// Web text n of the list, or its placeholder "[%-Lnnn-?]".
QString TextoWebDe(const QStringList& textos, int n);

// Order 1: page texts and prices, one text without line ends.
QString Web_VerificarAcceso(const QStringList& textosWeb, const std::array<float, 5>& precios);

// Order 2: the meter list, in the order given.
QString Web_SolicitarEquipos(const QString& parametro1, const QVector<EquipoWeb>& equipos);
// The records loaded in memory (1..NumEquipos, ascending IdEquipo) with the
// description of each one's model.
QVector<EquipoWeb> EquiposCargados(const core::BaseDatosEquipos& base);

// Price check of parameter 6 ("%2E" for points, "%2D" between the four prices).
// Empty when all four were taken, else the message of the last refused one; the
// accepted prices are written into `precios` (index 1..4).
QString VerificarValoresPrecioTarifas(const QString& parametro6, std::array<float, 5>& precios);

// Row builders. id, inicio, fin and magnitud are the texts of the request: a text
// that is not made of digits gives no rows. Export texts go to `exportacion`.
QString XmlAcumulados(const ContextoWeb& ctx, const QString& id, const QString& inicio, const QString& fin,
                      const QString& magnitud, bool exportar, TextosExportacion& exportacion);
QString XmlIncrementales(const ContextoWeb& ctx, const QString& id, const QString& inicio, const QString& fin,
                         const QString& magnitud, bool exportar, TextosExportacion& exportacion);
// Also adds the non-export sample values to `total`.
QString XmlCurvaCargas(const ContextoWeb& ctx, const QString& id, const QString& inicio, const QString& fin,
                       const QString& magnitud, bool exportar, TextosExportacion& exportacion, float& total);

// Model index and transformer ratio of a record; false (both left unset) when there is none.
bool LeerModeloRelacion(QSqlDatabase db, const QString& id, int& modelo, qint64& relacion);

// Orders 3 (off) and 7 (on).
QString Web_SolicitarAcumulados(const ParametrosWeb& p, bool exportar, const ContextoWeb& ctx,
                                TextosExportacion& exportacion);
// Orders 9 (off) and 0 (on); runs the price check on ctx.precios first.
QString Web_SolicitarIncrementales(const ParametrosWeb& p, bool exportar, ContextoWeb& ctx,
                                   TextosExportacion& exportacion);
// Orders 4 (off), 8 and 10 (on).
QString Web_SolicitarCurvaCargas(const ParametrosWeb& p, bool exportar, const ContextoWeb& ctx,
                                 TextosExportacion& exportacion);

// One item of the list of the load-curve window last opened: its sample time as
// "dd/mm/yy hh:nn" and its value as shown. Items come newest first, as listed.
struct FilaCurvaLeida {
    QString fecha;
    QString valor;
};
// Order 6: the listed samples from the last item to the first; an empty list
// gives the envelope without rows.
QString Web_SolicitarCurvaCargasLeida(const QVector<FilaCurvaLeida>& lista);

}  // namespace quelvo::web
