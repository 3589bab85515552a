// An energy read without its window: the thirteen rows of a computer date, then
// a run of answers by tag (model check, ratio, monthly blocks of any length and
// any other tag), then the rows for the store and the CSV text.
// Asserts: an answer is taken only when it holds what its tag reads; a block
// fills exactly the values whose four bytes it holds, each the number times the
// ratio shown exactly with one decimal; the ratio is never 0; a complete read
// has every value of every row; the thirteen rows run back month by month.
#include "readings/energy_list.h"
#include "readings/energy_read.h"
#include "readings/energy_registers.h"
#include "support/fuzz_input.h"

#include <QDate>

using namespace quelvo::readings;
using quelvo::fuzz::FuzzInput;
using quelvo::fuzz::Hex;

namespace {

// The number times the ratio in kWh with one decimal, halves away from zero,
// worked out in whole numbers.
QString Esperado(quint32 valor, quint32 relacion)
{
    const quint64 wh = static_cast<quint64>(valor) * relacion;
    const quint64 decimas = (wh + 50) / 100;
    return QStringLiteral("%1.%2").arg(decimas / 10).arg(decimas % 10);
}

quint32 Valor(const QByteArray& d, int k)
{
    const auto b = [&d](int i) { return static_cast<quint32>(static_cast<quint8>(d.at(i))); };
    return b(4 * k) << 24 | b(4 * k + 1) << 16 | b(4 * k + 2) << 8 | b(4 * k + 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const QDate hoy = QDate(2000, 1, 1).addDays(in.entre(0, 40000));
    LecturaEnergias l;
    l.filas = FilasEnergias(hoy);
    FUZZ_CHECK(l.filas.size() == kMesesEnergia, hoy.toString());
    for (int m = 0; m < kMesesEnergia; ++m) {
        const QDate mes = hoy.addMonths(-m);
        const FilaEnergias& f = l.filas[m];
        FUZZ_CHECK(f.anio == mes.year() && f.mes == mes.month() && f.clave.size() == 4, hoy.toString());
    }

    for (int n = 0; n < 40 && !in.vacia(); ++n) {
        const int opcion = in.byte() % 5;
        const int id = opcion == 0   ? kIdRespuestaModelo
                       : opcion == 1 ? kIdRespuestaRelacion
                       : opcion == 2 ? static_cast<int>(in.entre(0, 400))
                                     : IdRespuestaBloqueEnergia(static_cast<int>(in.entre(0, kMesesEnergia - 1)));
        const QByteArray datos = in.trozo(2 * kRegistrosBloqueEnergia + 4);
        const QString que = QStringLiteral("tag %1 ").arg(id) + Hex(datos);
        const bool tomada = l.Decodificar(id, datos);
        FUZZ_CHECK(l.relacion >= 1, que);
        if (id == kIdRespuestaModelo || id == kIdRespuestaRelacion) {
            FUZZ_CHECK(tomada == (datos.size() >= 2), que);
            continue;
        }
        const std::optional<int> mes = MesDeIdRespuesta(id);
        FUZZ_CHECK(mes.has_value() == (id >= IdRespuestaBloqueEnergia(0) && id <= IdRespuestaBloqueEnergia(kMesesEnergia - 1)),
                   que);
        if (!mes) {
            FUZZ_CHECK(!tomada, que);
            continue;
        }
        FUZZ_CHECK(tomada == (datos.size() >= 4 * kValoresBloque), que);
        const FilaEnergias& f = l.filas[*mes];
        for (int k = 0; k < kValoresBloque && 4 * k + 4 <= datos.size(); ++k)
            FUZZ_CHECK(f.valores[static_cast<size_t>(k)] == Esperado(Valor(datos, k), l.relacion),
                       que + QStringLiteral(" value %1 = ").arg(k) + f.valores[static_cast<size_t>(k)]);
    }
    if (l.Completa())
        for (const FilaEnergias& f : l.filas)
            for (const QString& v : f.valores)
                FUZZ_CHECK(!v.isEmpty(), QStringLiteral("complete read with an empty value"));
    FUZZ_CHECK(FilasAcumulados(l.filas).size() == kMesesEnergia, QStringLiteral("rows for the store"));
    QVector<QStringList> mostradas;
    for (const FilaEnergias& f : l.filas)
        mostradas << (QStringList{f.periodo} + QStringList(f.valores.begin(), f.valores.end()));
    const QString csv = TextoCsvEnergias(PrimeraLineaCsvEnergias(QStringLiteral("meter"), QString()),
                                         TitulosEnergias(QString(), TextoMagnitud(0), 0), mostradas, u';', u',');
    FUZZ_CHECK(csv.count(QStringLiteral("\r\n")) == kMesesEnergia + 3, csv);
    return 0;
}
