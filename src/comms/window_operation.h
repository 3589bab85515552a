#pragma once
// A window's command of several runs, a close that waits for its end, and the
// program's one exchange at a time across its windows.
//
// A window command (read, program, read a curve) may send several request tables
// through the window's runner, with boxes and decisions between them. One command
// runs at a time: the link and the window's controls are shared. A close asked
// for while a command or a run is in progress happens once the command (outside a
// command, the run) has returned. What it does to the run in progress is the
// window's choice (CierreEnCurso): a window whose reads a close cancels stops the
// run after its current row (the runner's stop, and the window's cancel flag when
// it has one), and its command checks CierrePedido() to send no further table; a
// window whose runs go on after a close (a programming the user confirmed is
// never dropped) lets the run end with its boxes, and the window hides meanwhile.
#include "comms/request_runner.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QCloseEvent;

namespace quelvo::comms {

// The program's one exchange with a meter at a time, across its windows. A
// window command that may go on out of sight (a programming whose window was
// closed, a connection test whose editor was closed) holds the turn while it
// runs; the main window starts nothing that opens a window or talks to a meter
// meanwhile, and its close may wait for the turn to come free.
class TurnoEnlace {
public:
    void Tomar() { ++ocupantes_; }
    // When the last holder leaves, what waited for the turn runs, in the order
    // it asked (a waiting action that takes the turn again leaves the rest
    // waiting).
    void Dejar();
    bool Ocupado() const { return ocupantes_ > 0; }
    // Runs `accion` once the turn is free: at once when it is.
    void AlQuedarLibre(std::function<void()> accion);

private:
    void ejecutarPendientes();

    int ocupantes_ = 0;
    std::vector<std::function<void()>> pendientes_;
};

// Holds a turn for its own life; with no turn it holds nothing.
class TurnoTomado {
public:
    explicit TurnoTomado(TurnoEnlace* turno) : turno_(turno)
    {
        if (turno_)
            turno_->Tomar();
    }
    ~TurnoTomado()
    {
        if (turno_)
            turno_->Dejar();
    }
    TurnoTomado(const TurnoTomado&) = delete;
    TurnoTomado& operator=(const TurnoTomado&) = delete;

private:
    TurnoEnlace* turno_;
};

// What a close asked for during a command does to the run in progress.
enum class CierreEnCurso {
    Parar,    // the run stops after its current row
    Esperar,  // the run goes on to its end, boxes included
};

class OperacionVentana {
public:
    // `ejecutor`: the window's runner; it may be given later (FijarEjecutor).
    explicit OperacionVentana(EjecutorPeticiones* ejecutor = nullptr, CierreEnCurso cierre = CierreEnCurso::Parar)
        : ejecutor_(ejecutor), cierre_(cierre)
    {
    }
    void FijarEjecutor(EjecutorPeticiones* ejecutor) { ejecutor_ = ejecutor; }
    // For a window whose runs go through another window's runner: `parar` stops
    // the run in progress instead of a runner of its own.
    void FijarParada(std::function<void()> parar) { parar_ = std::move(parar); }
    // The program's turn, held from the start of each command until it has
    // returned and its waiting close has run.
    void FijarTurno(std::shared_ptr<TurnoEnlace> turno) { turno_ = std::move(turno); }

    // Runs `accion` as the window's command; refused (false, nothing runs) while
    // another command is in progress. A close asked for during it happens when it
    // has returned.
    bool Ejecutar(const std::function<void()>& accion);
    // The same as a pair, for commands that nest (a read inside a read): the
    // close happens when the outermost one ends.
    void Empezar();
    void Terminar();

    // A command is in progress.
    bool EnCurso() const { return nivel_ > 0; }
    // A close is waiting for the command in progress to end.
    bool CierrePedido() const { return static_cast<bool>(cerrar_); }

    // Asks for the window's close. True when neither a command nor a run is in
    // progress: the caller closes now (`cerrarLuego` is dropped). Otherwise keeps
    // `cerrarLuego` to run once the command (outside a command, the run) has
    // ended, and answers false; with CierreEnCurso::Parar it also stops the run in
    // progress after its current row.
    bool PedirCierre(std::function<void()> cerrarLuego);
    // A window's close event: accepted, and `cerrar` run, at once when nothing is
    // in progress; otherwise ignored, and `cerrar` runs once the command or run
    // has ended (PedirCierre). With `delUsuario`, a close that comes from the
    // window system (the user's close box) is ignored and `delUsuario` runs
    // instead, by the window's own rules for the user's close; the program's own
    // close, at its end, still goes as above.
    void AlCerrar(QCloseEvent* evento, const std::function<void()>& cerrar,
                  const std::function<void()>& delUsuario = {});

private:
    void Parar();

    EjecutorPeticiones* ejecutor_ = nullptr;
    CierreEnCurso cierre_ = CierreEnCurso::Parar;
    std::function<void()> parar_;
    std::shared_ptr<TurnoEnlace> turno_;
    int nivel_ = 0;
    std::function<void()> cerrar_;
};

}  // namespace quelvo::comms
