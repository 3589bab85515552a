#pragma once
// Small helpers shared by every window of both programs: pauses that keep the
// windows alive, file and folder tests, the IP-address check, hexadecimal text
// and the keyword check. None keeps state between calls. The meter model check
// is in meter_kinds.h, the meter date in answer_bytes.h.
#include <QByteArray>
#include <QString>

namespace quelvo::core {

// Waits until more than ms milliseconds have passed on the program's clock while
// window, serial, socket and timer events go on. A negative ms returns at once.
void Pausa(int ms);

// True when the file opens for reading (it is closed again at once); a folder
// does not. The open never waits: a pipe at the name without a writer opens at
// once (true), as the file a save would replace.
bool PuedeAbrirseFichero(const QString& ruta);

// True when the path names an ordinary file (not a folder, not a hidden file).
// A path ending in '/' or '\' is true when that folder holds any ordinary file.
bool ExisteFichero(const QString& ruta);

// True when the path names a folder, with or without a final '/' or '\'.
bool ExisteCarpeta(const QString& ruta);

// 1 when the text is not a dotted IPv4 address, 0 when it is: exactly four parts
// between points, each of 1 to 3 digits with a value up to 255, blanks around a
// part allowed ("10. 0 .0.1" is valid; "a.b.c.d", "-1.2.3.4" and "1x.2.3.4" are not).
int DireccionIPNoValida(const QString& texto);

// Each character's code (0..255) as two upper-case hexadecimal digits followed by
// the separator: bytes 2 and 96 with "," give "02,60,".
QString TextoAHex(const QByteArray& texto, const QString& separador);
QString TextoAHex(const QString& texto, const QString& separador);

// True when the text, without the blanks around it (and in upper case when
// mayusculas is set), has the given SHA-256 (hex). An empty hash never matches.
// Keywords and access codes are kept only as hashes.
bool CoincideClave(const QString& texto, const QString& sha256Hex, bool mayusculas);

}  // namespace quelvo::core
