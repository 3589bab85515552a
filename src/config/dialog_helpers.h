#pragma once
// Small pieces the configuration dialogs share: fixed-pitch lists read and
// filled as text lists, the Delete keys of a list, tooltips from language texts
// and the boxes that end a file load or save.
#include "core/window_services.h"

#include <QString>
#include <QStringList>

#include <functional>

class QFont;
class QKeyEvent;
class QListWidget;
class QPushButton;
class QWidget;

namespace quelvo::config {

QFont FuenteFija();

// A push button that Enter in a dialog's box never presses.
QPushButton* BotonSinDefecto(QWidget* padre, const QString& nombre);

// What a picture button does, told by its picture.
enum class Dibujo { AbrirFichero, GrabarFichero, Vaciar, Borrar, BorrarTodo, Parar };

// Gives a button the picture of the icon theme for that action, or the style's
// own picture where the theme has none. The button's caption and tool tip stay.
void PonerDibujo(QPushButton* boton, Dibujo dibujo);

// Escape anywhere in the window presses its cancel button. (A button's own
// shortcut would not do: every new caption replaces it with the caption's mnemonic.)
void BotonCancelar(QWidget* ventana, QPushButton* boton);

// Closing of a window its opener waits for: hidden once (a second call does
// nothing), then the opener is told.
void OcultarYAvisar(QWidget* ventana, bool& cerrada, const std::function<void()>& alCerrar);

QStringList TextosLista(const QListWidget* lista);
void PonerTextosLista(QListWidget* lista, const QStringList& textos);

// Delete, Backspace and the decimal key of the numeric keypad.
bool EsTeclaBorrar(const QKeyEvent& tecla);

// The Delete key on a list: when a row is selected, asks the question made from
// its text (titled `titulo`, Yes the default); on Yes removes it and selects the
// first row left. True when a row was removed.
bool BorrarSeleccionada(const QString& titulo, QListWidget* lista,
                        const std::function<QString(const QString& fila)>& pregunta, QWidget* padre);

// A text with one blank before and one after it (the tooltips' form).
QString Consejo(const QString& texto);

// A Yes/No question titled `titulo` (the boxes' title), Yes the default; true
// for Yes.
bool PreguntarSi(const QString& titulo, const QString& texto, QWidget* padre);

// The end of a file load: text 79 alone, or, when some entries were refused,
// text 79 followed by the refusals (each starting with a line break) as a warning.
void InformarLectura(const core::ServiciosVentana& programa, const QString& rechazos, QWidget* padre);
// What the error box of a file load that could not read the file says: `aviso`
// (text 78), a blank and the path, then, when something stands at that name that
// could not be read, the reason on a line of its own (a folder, a pipe, a file
// too large or this user may not read).
QString TextoFicheroNoLeido(const QString& aviso, const QString& ruta, const QString& motivo);
// The end of a file save: text 82, or text 81, a blank, the path and a line break
// as an error.
void InformarGrabacion(const core::ServiciosVentana& programa, bool grabado, const QString& ruta, QWidget* padre);

}  // namespace quelvo::config
