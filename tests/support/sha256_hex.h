#pragma once
// SHA-256 of a keyword as the build settings hold it (hex), computed here rather
// than by the code under test.
#include <QCryptographicHash>
#include <QString>

namespace quelvo::test {

inline QByteArray Sha256Hex(const QString& palabra)
{
    return QCryptographicHash::hash(palabra.trimmed().toUpper().toUtf8(), QCryptographicHash::Sha256).toHex();
}

}  // namespace quelvo::test
