#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace quelvo::core {
namespace {

// The number a text begins with, as its digits: the one scan behind every reader.
struct NumeroLeido {
    bool negativo = false;
    std::string enteros;   // digits before the point
    std::string fraccion;  // digits after the point
};

NumeroLeido Leer(const QString& texto)
{
    NumeroLeido n;
    const qsizetype fin = texto.size();
    // Blanks count for nothing anywhere in the number, as typing it shows: "1 5"
    // is 15, "- 3" is -3. `i` always stands on the next character that is not one.
    qsizetype i = 0;
    const auto saltar = [&] {
        while (i < fin && (texto[i] == QChar(' ') || texto[i] == QChar('\t')))
            ++i;
    };
    const auto digito = [&texto, fin](qsizetype k) { return k < fin && CifraAscii(texto[k]); };
    saltar();
    if (i < fin && (texto[i] == QChar('-') || texto[i] == QChar('+'))) {
        n.negativo = texto[i] == QChar('-');
        ++i;
        saltar();
    }
    // Plain ASCII digits, so no conversion below can depend on a locale.
    for (; digito(i); saltar())
        n.enteros += static_cast<char>(texto[i++].unicode());
    if (i < fin && texto[i] == QChar('.'))
        for (++i, saltar(); digito(i); saltar())
            n.fraccion += static_cast<char>(texto[i++].unicode());
    return n;
}

}  // namespace

double ValorNumerico(const QString& texto)
{
    const NumeroLeido n = Leer(texto);
    if (n.enteros.empty() && n.fraccion.empty())
        return 0.0;
    if (n.fraccion.empty() && n.enteros.size() <= 18) {
        // A whole number fits 64 bits exactly, and its conversion rounds as the
        // reading of its text would: no text to build (stores read thousands).
        qint64 entero = 0;
        for (const char c : n.enteros)
            entero = entero * 10 + (c - '0');
        const double valor = static_cast<double>(entero);
        return n.negativo ? -valor : valor;
    }
    std::string digitos = n.enteros.empty() ? std::string("0") : n.enteros;
    if (!n.fraccion.empty())
        digitos += '.' + n.fraccion;
    const double valor = QString::fromStdString(digitos).toDouble();
    return n.negativo ? -valor : valor;
}

qint64 ValorEntero(const QString& texto)
{
    const NumeroLeido n = Leer(texto);
    qint64 valor = 0;
    for (const char c : n.enteros) {
        const int d = c - '0';
        if (valor > (std::numeric_limits<qint64>::max() - d) / 10)
            break;  // beyond 64 bits: keep what fits
        valor = valor * 10 + d;
    }
    return n.negativo ? -valor : valor;
}

double RedondeoPar(double valor)
{
    if (!std::isfinite(valor))
        return valor;
    const double base = std::floor(valor);
    const double resto = valor - base;
    if (resto > 0.5)
        return base + 1.0;
    if (resto < 0.5)
        return base;
    return std::fmod(base, 2.0) == 0.0 ? base : base + 1.0;
}

std::optional<int> EnteroPar(double valor)
{
    if (!std::isfinite(valor))
        return std::nullopt;
    const double r = RedondeoPar(valor);
    if (r < static_cast<double>(std::numeric_limits<int>::min()) ||
        r > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(r);
}

std::optional<int> EnteroDeTexto(const QString& texto) { return EnteroPar(ValorNumerico(texto)); }

QString FormatoDecimal(double valor, int decimales)
{
    if (decimales < 0)
        decimales = 0;
    if (!std::isfinite(valor))
        return {};
    const bool negativo = std::signbit(valor);
    // Digits of |valor| as written with 15 significant digits: d.dddddddddddddde±x.
    // std::to_chars writes them whatever the C library's locale says the point
    // is (a locale's point may take more than one byte, "٫").
    char buffer[64];
    const auto escrito =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(valor), std::chars_format::scientific, 14);
    const std::string texto(buffer, escrito.ptr);
    const auto e = texto.find('e');
    std::string mantisa = texto.substr(0, e);
    mantisa.erase(1, 1);  // drop the point: 15 digits
    const int exponente = std::stoi(texto.substr(e + 1));

    // Integer digits of the scaled value |valor| * 10^decimales, and the digit after.
    // The digit string stands for 0.mantisa * 10^(exponente + 1).
    const int enteros = exponente + 1 + decimales;  // digits kept before the cut
    std::string kept;
    int siguiente = 0;
    if (enteros <= 0) {
        kept = "0";
        siguiente = enteros == 0 ? mantisa[0] - '0' : 0;
    } else {
        for (int k = 0; k < enteros; ++k)
            kept += k < static_cast<int>(mantisa.size()) ? mantisa[k] : '0';
        siguiente = enteros < static_cast<int>(mantisa.size()) ? mantisa[enteros] - '0' : 0;
    }
    if (siguiente >= 5) {
        int k = static_cast<int>(kept.size()) - 1;
        while (k >= 0) {
            if (kept[k] == '9') {
                kept[k] = '0';
                --k;
            } else {
                ++kept[k];
                break;
            }
        }
        if (k < 0)
            kept.insert(kept.begin(), '1');
    }
    while (static_cast<int>(kept.size()) < decimales + 1)
        kept.insert(kept.begin(), '0');
    std::string resultado = kept.substr(0, kept.size() - decimales);
    const auto inicio = resultado.find_first_not_of('0');
    resultado = inicio == std::string::npos ? "0" : resultado.substr(inicio);
    if (decimales > 0)
        resultado += '.' + kept.substr(kept.size() - decimales);
    const bool cero = kept.find_first_not_of('0') == std::string::npos;
    if (negativo && !cero)
        resultado.insert(resultado.begin(), '-');
    return QString::fromStdString(resultado);
}

}  // namespace quelvo::core
