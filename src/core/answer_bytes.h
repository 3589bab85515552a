#pragma once
// Answer bytes and meter dates, shared by both programs and the Modbus codec: the
// one bounded reader of the data a meter answers and the one text of a meter
// date. Pure functions of their arguments.
//
// Offsets count from 0. Values are big-endian and unsigned. A read is bounded:
// bytes outside the data read as 0, so nothing is ever read beyond the end; a
// decoder checks with Contiene that the data hold what it needs before it trusts
// a value.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace quelvo::core {

// True when the data hold `bytes` bytes from `desde`.
bool Contiene(const QByteArray& datos, qsizetype desde, qsizetype bytes);

quint8 ByteEn(const QByteArray& datos, qsizetype desde);
// Two bytes: first times 256 plus second.
quint16 PalabraEn(const QByteArray& datos, qsizetype desde);
// Four bytes, most significant first.
quint32 PalabraDobleEn(const QByteArray& datos, qsizetype desde);
// The word from `desde` when the data hold both its bytes, else nothing.
std::optional<quint16> PalabraSiHay(const QByteArray& datos, qsizetype desde);

// A meter time "dd/mm/yy hh:mm:ss", or "dd/mm/yy hh:mm" without the seconds: each
// field its number in at least two digits (a field above 99 shows all its digits),
// the year as given (the two digits of the year).
QString TextoFechaMedidor(int dia, int mes, int anio, int hora, int minuto, std::optional<int> segundo);

// The meter date of six bytes from `desde` (year of two digits, month, day,
// hour, minute, second) as "dd/mm/yy hh:mm:ss".
QString FechaMedidorEn(const QByteArray& datos, qsizetype desde);

// The same at the 1-based position, which moves past the six bytes.
QString FechaHoraTrama(const QByteArray& trama, int& posicion);

}  // namespace quelvo::core
