#pragma once
// Decoded answers written as one line, for table tests with literal expected
// values: lists joined with " | ", numbers as plain decimals, and a description
// function (an if constexpr chain over the variant's kinds) that does not
// compile when a kind has no branch of its own.
#include <QString>
#include <QStringList>

namespace quelvo::test {

inline QString Unidos(const QStringList& lista)
{
    return lista.join(QStringLiteral(" | "));
}

inline QString Cifra(auto n)
{
    return QString::number(n);
}

// The last else of a description chain: static_assert(kSinDescripcion<T>, ...).
template <typename>
inline constexpr bool kSinDescripcion = false;

}  // namespace quelvo::test
