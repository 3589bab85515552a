#pragma once
// Trace window FrmAnalizador: a running text of every frame sent and received
// on the meter link, every modem command and answer and every lookup step. The
// senders write to it with analiza() whether it is shown or not; it floats above
// the other windows and closing it only hides it (until the program exits).
#include <QByteArray>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>

class QAction;
class QActionGroup;
class QPlainTextEdit;
class QToolBar;

namespace quelvo::comms {

// What a trace line carries: its direction (sentido) and its form (pasarela).
inline constexpr int kTrazaEnviado = 0;
inline constexpr int kTrazaRecibido = 1;
inline constexpr int kTrazaBytes = 0;    // the bytes
inline constexpr int kTrazaLegible = 1;  // the bytes and a printable copy
inline constexpr int kTrazaBytesOcultos = 2;  // the bytes, then kMarcaOculta for what is hidden
inline constexpr int kTrazaTexto = 99;   // a text line

// What stands for the hidden part of a frame (a key or a password and the CRC
// that would give it back): no view writes a byte like this.
inline constexpr char kMarcaOculta[] = "****";

// One trace line without the window: "Tx "/"Rx " and the bytes in the view
// (hexadecimal "01,", decimal "001,", binary "00000001,"), with pasarela 1 a
// printable copy " ('...')" (bytes below 32 as character 1), with pasarela 2
// kMarcaOculta after the bytes, with pasarela 99 the text itself.
enum class VistaTraza { Hexadecimal, Decimal, Binario };
QString LineaTraza(const QByteArray& a, int sentido, int pasarela, VistaTraza vista);

class FrmAnalizador : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLimiteTexto = 30000;  // a longer trace is cut...
    static constexpr int kTextoConservado = 10000;  // ...to its last characters

    // `saliendo`: true once the program ends, when a close goes through; until
    // then (and without one) closing only hides.
    explicit FrmAnalizador(std::function<bool()> saliendo = {}, QWidget* parent = nullptr);

    // Appends one line (see LineaTraza) and CR LF; cuts the trace when too long.
    void analiza(const QByteArray& a, int sentido, int pasarela);
    // Captions and tooltips from the language file.
    void Idiomas();

    // The whole trace text (lines end in CR LF).
    QString Texto() const;
    VistaTraza Vista() const;
    void setVista(VistaTraza vista);

    // Toolbar1 buttons by position 1..9 (separators are null), and Text1.
    QAction* Boton(int posicion) const;
    QPlainTextEdit* Text1();
    QToolBar* Toolbar1() const { return toolbar1_; }

    // Toolbar commands by key: "cerrar", "borrar", "copiar".
    void Toolbar1_ButtonClick(const QString& clave);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<bool()> saliendo_;
    QToolBar* toolbar1_ = nullptr;
    QPlainTextEdit* text1_ = nullptr;
    QActionGroup* vistas_ = nullptr;
    QAction* botones_[10] = {};
    // Lines traced while hidden, written into texto_ when it is read.
    struct Pendiente {
        QByteArray a;
        int sentido;
        int pasarela;
        VistaTraza vista;
    };
    mutable QString texto_;
    mutable std::deque<Pendiente> pendientes_;
    mutable qsizetype saltar_ = 0;  // characters cut from the first pending line
    qsizetype largo_ = 0;     // characters of texto_ and the pending lines
    bool pendiente_ = false;  // the box lags behind the text (window hidden)

    void volcar();
    void completar() const;
    void cortar();
};

// The program's trace window, created hidden at its first use; it closes once the
// program ends.
FrmAnalizador& analizador();
// Shows it (and raises it above the others).
void MostrarAnalizador();

}  // namespace quelvo::comms
