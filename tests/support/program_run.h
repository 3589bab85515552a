#pragma once
// The real main program started from the tests on a program folder of their own
// (no browser, the XML service on a free port), the windows it shows, and its
// end. For tests that link quelvo_app.
#include "app/program_hooks.h"
#include "comms/meter_link.h"
#include "core/database.h"
#include "core/program_state.h"
#include "core/startup.h"
#include "platform/clock.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace quelvo::test {

// The first top-level window of that class, or nullptr.
template <typename T>
T* VentanaAbierta()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w))
            return t;
    return nullptr;
}

// The program's start-up on the folder `raiz` with the command line "x" (no
// chooser), no browser and the XML service on a free port, its state made new;
// an exit it asks for ends nothing (the caller may note it).
inline core::StartupHooks HooksDePrueba(const QString& raiz)
{
    core::programa() = core::Programa{};
    app::OpcionesPrograma opciones;
    opciones.puertoXml = 0;
    opciones.conNavegador = false;
    core::StartupHooks hooks = app::HooksPrograma({QStringLiteral("quelvo"), QStringLiteral("x")}, opciones);
    hooks.rutaApp = raiz;
    hooks.terminar = [](int) {};
    return hooks;
}

// Starts the program on the folder `raiz`; true when start-up got through.
// Frames are traced nowhere and the serial port starts closed.
inline bool ArrancarPrograma(const QString& raiz)
{
    if (!core::Main(HooksDePrueba(raiz)))
        return false;
    comms::enlace().setTraza([](const QByteArray&, int, int) {});
    comms::enlace().CerrarSerie();
    return true;
}

// Puts back real time, closes the link, deletes every top-level window (the
// function windows go with the main window), closes the database and forgets the
// program's state.
inline void TerminarPrograma()
{
    platform::setTimeScale(1);
    comms::enlace().CerrarSerie();
    comms::enlace().setTraza({});
    QList<QPointer<QWidget>> ventanas;
    for (QWidget* w : QApplication::topLevelWidgets())
        ventanas << w;
    for (const QPointer<QWidget>& w : ventanas)
        delete w.data();
    core::baseDatos().cerrar();
    core::programa() = core::Programa{};
}

}  // namespace quelvo::test
