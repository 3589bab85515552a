#pragma once
// What the factory logic tests share: language texts that name themselves
// ("L434" for text 434), the register and count of a row, readable texts in
// failure messages.
#include "comms/request_runner.h"

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace quelvo::test {

inline QString TextoMarcado(int n)
{
    return QStringLiteral("L%1").arg(n, 3, 10, QChar('0'));
}

inline int Palabra(const QByteArray& d, int desde)
{
    return static_cast<quint8>(d[desde]) * 256 + static_cast<quint8>(d[desde + 1]);
}

// The start register and register count of a row's request data.
inline int RegistroFila(const comms::FilaPeticion& f) { return Palabra(f.datos, 0); }
inline int CuentaFila(const comms::FilaPeticion& f) { return Palabra(f.datos, 2); }
// The value bytes of a write row (after register, count and byte count).
inline QByteArray ValoresFila(const comms::FilaPeticion& f) { return f.datos.mid(5); }

}  // namespace quelvo::test
