#include "core/numbers.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace quelvo::core {

double ValorNumerico(const QString& texto)
{
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n && (texto[i] == QChar(' ') || texto[i] == QChar('\t')))
        ++i;
    bool negativo = false;
    if (i < n && (texto[i] == QChar('-') || texto[i] == QChar('+'))) {
        negativo = texto[i] == QChar('-');
        ++i;
    }
    // Collect the digits as plain ASCII so the conversion cannot depend on a locale.
    std::string digitos;
    bool alguno = false;
    while (i < n && texto[i] >= QChar('0') && texto[i] <= QChar('9')) {
        digitos += static_cast<char>(texto[i].unicode());
        alguno = true;
        ++i;
    }
    if (i < n && texto[i] == QChar('.')) {
        ++i;
        std::string fraccion;
        while (i < n && texto[i] >= QChar('0') && texto[i] <= QChar('9')) {
            fraccion += static_cast<char>(texto[i].unicode());
            alguno = true;
            ++i;
        }
        if (!fraccion.empty())
            digitos += '.' + fraccion;
    }
    if (!alguno)
        return 0.0;
    if (digitos.front() == '.')
        digitos.insert(digitos.begin(), '0');
    const double valor = QString::fromStdString(digitos).toDouble();
    return negativo ? -valor : valor;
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

QString FormatoDecimal(double valor, int decimales)
{
    if (decimales < 0)
        decimales = 0;
    if (!std::isfinite(valor))
        return QString::number(valor);
    const bool negativo = std::signbit(valor);
    // Digits of |valor| as written with 15 significant digits: d.dddddddddddddde±x.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(valor));
    const std::string texto(buffer);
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
