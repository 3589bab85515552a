#pragma once
// The frames a run sends, as the trace gets them, and the check of a write whose
// values the trace hides.
#include "comms/meter_link.h"
#include "comms/trace_window.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace quelvo::test {

// One frame sent, as the trace got it.
struct TramaTrazada {
    QByteArray bytes;  // the bytes the trace shows
    int pasarela = comms::kTrazaBytes;
    QString linea(comms::VistaTraza vista = comms::VistaTraza::Hexadecimal) const
    {
        return comms::LineaTraza(bytes, comms::kTrazaEnviado, pasarela, vista);
    }
};

// Has the link's trace keep every frame sent in `destino` (setTraza({}) gives the
// trace back to the window).
inline void GuardarTramasEnviadas(comms::Enlace& enlace, QList<TramaTrazada>& destino)
{
    enlace.setTraza([&destino](const QByteArray& a, int sentido, int pasarela) {
        if (sentido == comms::kTrazaEnviado)
            destino.push_back({a, pasarela});
    });
}

// A write traced with its values hidden: in every view the header as sent (up to
// its byte count: 7 bytes of an RTU frame) and then the mark alone, so nothing of
// what was hidden (values, CRC) and no byte that reads as the code of '*'.
inline void ComprobarTrazaOculta(const TramaTrazada& t, const QByteArray& enviada, int cabecera = 7)
{
    EXPECT_EQ(t.pasarela, comms::kTrazaBytesOcultos);
    EXPECT_EQ(t.bytes.toHex(), enviada.left(cabecera).toHex());
    // The header as sent, written out here byte by byte.
    QString hexadecimal = QStringLiteral("Tx ");
    for (char c : enviada.left(cabecera))
        hexadecimal += QStringLiteral("%1,").arg(static_cast<quint8>(c), 2, 16, QChar('0')).toUpper();
    EXPECT_EQ(t.linea(), hexadecimal + QStringLiteral("****"));
    for (const comms::VistaTraza vista :
         {comms::VistaTraza::Hexadecimal, comms::VistaTraza::Decimal, comms::VistaTraza::Binario}) {
        SCOPED_TRACE(static_cast<int>(vista));
        const QString linea = t.linea(vista);
        const QString mostrada = comms::LineaTraza(enviada.left(cabecera), comms::kTrazaEnviado, comms::kTrazaBytes,
                                                   vista);
        EXPECT_EQ(linea, mostrada + QString::fromLatin1(comms::kMarcaOculta));
        // The mark is all that stands for the values and the CRC, and no byte of the
        // line reads as the code of '*'.
        const QString asterisco = comms::LineaTraza("*", comms::kTrazaEnviado, comms::kTrazaBytes, vista).mid(3);
        EXPECT_FALSE(linea.contains(asterisco)) << linea.toStdString();
    }
}

}  // namespace quelvo::test
