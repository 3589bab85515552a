#pragma once
// Display servers for the tests of the display checks. PantallaFalsa stands in
// for an X server or a Wayland compositor, or for what else may listen where a
// display's socket is: it answers the first request of its protocol whole, in
// pieces, or only in part, refuses it, greets with another protocol, keeps
// silent (a stopped or hung server that still takes connections) or closes at
// once. PantallaVirtual is a real X server (Xvfb) on a display number of its own.
#include <QByteArray>
#include <QHostAddress>
#include <QProcess>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quelvo::test {

class PantallaFalsa {
public:
    enum class Modo {
        Contesta,     // the whole answer: an X set-up Success with its data, a Wayland sync's done event
        EnTrozos,     // the same in pieces with pauses between them (an X reply of the greatest length)
        Rechaza,      // a whole refusal: an X set-up Failed (no authorization), a Wayland display error
        OtraVersion,  // a whole X set-up Success of another protocol version
        UnByte,       // the first byte of the whole answer, then silence
        Cabecera,     // the answer's 8-byte header, announcing more, then silence
        Saluda,       // another protocol's greeting (an SSH server's) on every connection, then silence
        Calla,        // takes the connection and never answers
        Cierra,       // closes the connection at once
    };
    enum class Protocolo { X11, Wayland };

    // On a local socket (in the file system, or `abstracta`), or on a free port of
    // 127.0.0.1 when `ruta` is empty.
    PantallaFalsa(Modo modo, Protocolo protocolo, const QString& ruta = QString(), bool abstracta = false);
    // On a free port of a loopback address (127.0.0.2, ::1).
    PantallaFalsa(Modo modo, Protocolo protocolo, const QHostAddress& direccion);
    ~PantallaFalsa();
    PantallaFalsa(const PantallaFalsa&) = delete;
    PantallaFalsa& operator=(const PantallaFalsa&) = delete;

    bool ok() const { return ok_; }
    quint16 puerto() const { return puerto_; }
    // The first request received on the last connection, as far as it came.
    QByteArray peticion() const;
    // Connections taken so far.
    int conexiones() const;
    // Both are read once the server's thread has taken every connection made to
    // it and read each to its end (its client has closed it), which it does on
    // its own time, or after a bound of some seconds.

private:
    void escuchar();
    bool completa(const QByteArray& b) const;
    QByteArray respuesta(char orden) const;
    void contestar(int cliente, char orden) const;
    void servir();
    void esperarClientes() const;

    Modo modo_;
    Protocolo protocolo_;
    int parada_[2] = {-1, -1};
    int escucha_ = -1;
    quint16 puerto_ = 0;
    bool ok_ = false;
    std::thread hilo_;
    mutable std::mutex mutex_;
    mutable std::condition_variable cambio_;  // a connection taken or ended
    QByteArray peticion_;
    int conexiones_ = 0;
    int abiertas_ = 0;  // connections taken and not yet read to their end
};

// Xvfb on a display number it picks itself (-displayfd), on its local sockets
// only; stopped with the object.
class PantallaVirtual {
public:
    PantallaVirtual();
    ~PantallaVirtual();
    PantallaVirtual(const PantallaVirtual&) = delete;
    PantallaVirtual& operator=(const PantallaVirtual&) = delete;

    // Whether Xvfb is installed; when it is, whether it started.
    bool instalada() const { return instalada_; }
    bool ok() const { return !display_.isEmpty(); }
    // Its display name (":N"), empty when it did not start.
    QString display() const { return display_; }
    // What it said on its error output when it did not start.
    QByteArray errores() { return servidor_.readAllStandardError(); }
    // Stops it (a display that goes away).
    void parar();

private:
    bool instalada_ = false;
    QProcess servidor_;
    QString display_;
};

}  // namespace quelvo::test
