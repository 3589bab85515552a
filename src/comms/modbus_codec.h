#pragma once
// Byte-level helpers of the Modbus link: request-data builders for functions 4 and
// 16, big-endian integer and float codecs, and the display formatters that turn
// answer words into texts with a point as decimal separator. Pure functions of
// their arguments; none keeps state. Shared by the main program and the relay tool.
//
// Byte strings are QByteArray; every element is one byte 0..255 (read through
// static_cast<quint8>).
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <stdexcept>

namespace quelvo::comms {

// Raised by a codec given too few bytes, a value out of its range or too many
// write values. Senders report it as a run-time error of the exchange.
class ErrorCodec : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Request data -----------------------------------------------------------

// Function 4 request data: start register and register count, big-endian words.
QByteArray DatosLectura(int registroInicial, int numeroRegistros);
// Function 16 request data: start register, register count (= values/2), byte
// count (one byte), then the values. More than 255 value bytes raise ErrorCodec.
QByteArray DatosEscritura(int registroInicial, const QByteArray& valores);
// Start date of a legacy tariff season: "dd/mm" (trimmed) and a number give
// month, day, number, 0; any other text gives an empty result.
QByteArray DatosPeriodoTou(const QString& fecha, int numero);

// Register count asked by function 4 request data (bytes 3-4), or -1 when the
// data are not 4 bytes long.
int RegistrosPedidos(const QByteArray& datosLectura);

// ---- Integer and float codecs -----------------------------------------------

// Two bytes: ((value / 256) truncated toward zero) & 255, then value & 255.
QByteArray EnteroABytes(qint64 valor);
// Unsigned 0..65535 from the first two bytes (big-endian). Fewer raise ErrorCodec.
int BytesAPalabra(const QByteArray& b);
// Signed -32768..32767 from the first two bytes.
int BytesAEntero(const QByteArray& b);
// Unsigned 0..4294967295 from the first four bytes. Fewer raise ErrorCodec.
quint32 BytesAPalabraDoble(const QByteArray& b);
// Signed 32-bit from the first four bytes. Fewer raise ErrorCodec.
qint32 BytesALong(const QByteArray& b);
// Four bytes, big-endian two's complement.
QByteArray LongABytes(qint32 valor);
// Four bytes, big-endian unsigned, of the whole part of 0..4294967295; outside
// that range raises ErrorCodec.
QByteArray NumeroABytes4(double valor);
// The IEEE 754 single-precision pattern, most significant byte first.
QByteArray SingleABytes(float valor);
// The float of the first four bytes (IEEE 754, most significant byte first).
float BytesASingle(const QByteArray& b);
// Binary digits of the whole part ("0" below 1); with width > 0 the last width
// characters of "00000000" followed by those digits. Infinity, NaN and values of
// 2^64 or more give the empty text.
QString EnteroABinario(double valor, int ancho);
// The number spelt by binary digits, most significant first.
quint64 BinarioAEntero(const QString& binario);

// ---- Display texts (always "." as decimal separator) -------------------------
//
// A value that cannot be shown (infinity or NaN, as a divisor of 0 gives) yields
// the empty text; the caller shows its own text in its place. Every finite value
// is shown whole, however large.

// value in a number pattern "0", "00", "0.0", "0.00", "0.000"...: rounded to the
// decimals of the pattern, halves away from zero (core::FormatoDecimal), integer
// digits padded with leading zeros to the pattern's count, "-" when negative, no
// grouping.
QString FormatoNumero(double valor, const QString& patron);

QString FormatoPalabra(const QByteArray& b, double divisor, const QString& patron);
QString FormatoEntero(const QByteArray& b, double divisor, const QString& patron);
QString FormatoPalabraRelacion(const QByteArray& b, double divisor, double relacion, const QString& patron);
QString FormatoEnteroRelacion(const QByteArray& b, double divisor, double relacion, const QString& patron);
// Power factor: word w <= 1000 is inductive ("Ind.", value w); above 1000 it is
// capacitive ("Cap.", value 65537 - w). Returns value / divisor in the pattern.
QString FormatoFactorPotencia(const QByteArray& b, double divisor, const QString& patron, QString& etiqueta);
// number / 10 in "0.0".
QString FormatoDecimas(double numero);
// Every "," replaced by ".".
QString PuntoDecimal(const QString& texto);
// 1 when bit n of the value is set, else 0.
int BitActivo(qint64 valor, int n);

}  // namespace quelvo::comms
