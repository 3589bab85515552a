#pragma once
// What a user may pick in a file dialog that cannot be loaded as a file: a pipe
// nobody writes to, a folder, a file larger than any file the programs load, and
// the same reached through his link; each with the reason a load tells for it.
// And a watch on a pipe that frees a read left waiting on it, so a test of a
// read that should never wait fails instead of hanging.
#include "platform/files.h"
#include "support/planted_entries.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quelvo::test {

struct EntradaElegida {
    const char* nombre;
    // Puts the entry at `ruta`; a link leads to `destino`, a name in a folder of
    // the test's own where the entry itself is put. True when done.
    std::function<bool(const QString& ruta, const QString& destino)> plantar;
    std::string motivo;    // the system's words for it, or the programs' own
    bool tuberia = false;  // a read could wait on it
};

inline std::vector<EntradaElegida> EntradasNoLegibles()
{
    const auto c = [](const QString& ruta) { return QFile::encodeName(ruta); };
    const auto tuberia = [c](const QString& ruta) { return ::mkfifo(c(ruta).constData(), 0666) == 0; };
    const auto carpeta = [c](const QString& ruta) { return ::mkdir(c(ruta).constData(), 0777) == 0; };
    const auto grande = [](const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::WriteOnly) && f.write("[T0]\r\nC0=06:00 - T1\r\n") > 0 &&
               f.resize(platform::kSmallFileMax + 1);
    };
    const auto enlazado = [c](const std::function<bool(const QString&)>& plantar) {
        return [c, plantar](const QString& ruta, const QString& destino) {
            return plantar(destino) && ::symlink(c(destino).constData(), c(ruta).constData()) == 0;
        };
    };
    const auto aqui = [](const std::function<bool(const QString&)>& plantar) {
        return [plantar](const QString& ruta, const QString&) { return plantar(ruta); };
    };
    const std::string irregular = "not a regular file";
    return {
        {"a pipe nobody writes to", aqui(tuberia), irregular, true},
        {"a link to a pipe", enlazado(tuberia), irregular, true},
        {"a folder", aqui(carpeta), std::strerror(EISDIR)},
        {"a file too large", aqui(grande), std::strerror(EFBIG)},
        {"a link to a file too large", enlazado(grande), std::strerror(EFBIG)},
    };
}

// Watches the pipe at `ruta` (or what a link there leads to) for `limite`: a read
// still waiting on it then is given a writer that leaves at once, so the read
// ends (with nothing) and the test goes on. Soltada() tells whether it had to.
class TuberiaVigilada {
public:
    explicit TuberiaVigilada(const QString& ruta, std::chrono::milliseconds limite = std::chrono::seconds(10))
        : ruta_(QFile::encodeName(ruta)), hilo_([this, limite] { vigilar(limite); })
    {}
    TuberiaVigilada(const TuberiaVigilada&) = delete;
    TuberiaVigilada& operator=(const TuberiaVigilada&) = delete;
    ~TuberiaVigilada() { Soltada(); }

    // Ends the watch: true when a read was waiting on the pipe and had to be freed.
    bool Soltada()
    {
        {
            const std::lock_guard<std::mutex> l(m_);
            fin_ = true;
        }
        cambio_.notify_all();
        if (hilo_.joinable())
            hilo_.join();
        return soltada_;
    }

private:
    void vigilar(std::chrono::milliseconds limite)
    {
        std::unique_lock<std::mutex> l(m_);
        if (cambio_.wait_for(l, limite, [this] { return fin_; }))
            return;
        // Opens only while a reader holds the pipe open: the one left waiting.
        const int fd = ::open(ruta_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            soltada_ = true;
            ::close(fd);
        }
    }

    QByteArray ruta_;
    std::mutex m_;
    std::condition_variable cambio_;
    bool fin_ = false;
    bool soltada_ = false;
    std::thread hilo_;
};

// Runs `cargar` once for each entry of EntradasNoLegibles put at `ruta`
// (ConCadaEntrada), with the pipe there watched: a load that waited on it fails
// the test instead of hanging it.
inline void ConCadaEntradaNoLegible(const QString& ruta, const std::function<void(const EntradaElegida&)>& cargar)
{
    ConCadaEntrada<EntradaElegida>(EntradasNoLegibles(), ruta, [&](const EntradaElegida& e, const QString&) {
        TuberiaVigilada vigilada(ruta);
        cargar(e);
        EXPECT_FALSE(vigilada.Soltada()) << "the load waited on a pipe";
    });
}

}  // namespace quelvo::test
