/*
 * Shared helpers for the configuration dialogs, each standing on its own. They cover button setup,
 * Escape wiring, list text round trips, Delete-key handling and message boxes, which go through
 * platform::showMessage and platform::askYesNo. They keep no state between calls. OcultarYAvisar's
 * flag belongs to the caller and must be false before the first close of each opening.
 */
#include "config/dialog_helpers.h"

#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

namespace quelvo::config {

QFont FuenteFija()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QPushButton* BotonSinDefecto(QWidget* padre, const QString& nombre)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(nombre);
    // Both flags are cleared because a QDialog makes an autoDefault button its default whenever
    // that button takes focus.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void PonerDibujo(QPushButton* boton, Dibujo dibujo)
{
    struct Fuente {
        const char* tema;
        QStyle::StandardPixmap estilo;
    };
    // The table is indexed by the Dibujo enumerator's value, so its rows must stay in the enum's
    // order, one row per enumerator.
    static constexpr Fuente kFuentes[] = {
        {"document-open", QStyle::SP_DialogOpenButton},      // AbrirFichero
        {"document-save", QStyle::SP_DialogSaveButton},      // GrabarFichero
        {"edit-clear", QStyle::SP_DialogResetButton},        // Vaciar
        {"edit-delete", QStyle::SP_DialogDiscardButton},     // Borrar
        {"edit-clear-all", QStyle::SP_TrashIcon},            // BorrarTodo
        {"process-stop", QStyle::SP_BrowserStop},            // Parar
    };
    const Fuente& f = kFuentes[static_cast<int>(dibujo)];
    QIcon icono = QIcon::fromTheme(QString::fromLatin1(f.tema));
    // QIcon::fromTheme gives a null icon when the theme has no icon of that name, and only then is
    // the style's standard icon used.
    if (icono.isNull())
        icono = boton->style()->standardIcon(f.estilo, nullptr, boton);
    boton->setIcon(icono);
}

void BotonCancelar(QWidget* ventana, QPushButton* boton)
{
    // The shortcut is parented to the window, so it lives as long as the window. WindowShortcut
    // makes it fire wherever focus is inside that window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), ventana);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, boton, [boton] {
        // While the cancel button is disabled, Escape does nothing.
        if (boton->isEnabled())
            boton->click();
    });
}

QStringList TextosLista(const QListWidget* lista)
{
    QStringList textos;
    for (int i = 0; i < lista->count(); ++i)
        textos << lista->item(i)->text();
    return textos;
}

void PonerTextosLista(QListWidget* lista, const QStringList& textos)
{
    lista->clear();
    lista->addItems(textos);
}

bool EsTeclaBorrar(const QKeyEvent& tecla)
{
    if (tecla.key() == Qt::Key_Delete || tecla.key() == Qt::Key_Backspace)
        return true;
    // The keypad's decimal key sends a period or a comma depending on the keyboard layout, so both
    // count.
    return tecla.modifiers().testFlag(Qt::KeypadModifier) &&
           (tecla.key() == Qt::Key_Period || tecla.key() == Qt::Key_Comma);
}

bool BorrarSeleccionada(const QString& titulo, QListWidget* lista,
                        const std::function<QString(const QString& fila)>& pregunta, QWidget* padre)
{
    const QListWidgetItem* item = lista->currentItem();
    // A list can have a current item that is not selected. Both conditions are needed, so no
    // question is asked for a row the user has not selected.
    if (!item || !item->isSelected())
        return false;
    if (!PreguntarSi(titulo, pregunta(item->text()), padre))
        return false;
    // takeItem only detaches the item, so it is deleted here.
    delete lista->takeItem(lista->row(item));
    // On an emptied list no row is made current.
    if (lista->count() > 0)
        lista->setCurrentRow(0);
    return true;
}

QString Consejo(const QString& texto)
{
    return QChar(' ') + texto + QChar(' ');
}

bool PreguntarSi(const QString& titulo, const QString& texto, QWidget* padre)
{
    return platform::askYesNo(titulo, texto, padre);
}

void InformarLectura(const core::ServiciosVentana& programa, const QString& rechazos, QWidget* padre)
{
    if (rechazos.isEmpty())
        platform::showMessage(platform::BoxIcon::Information, programa.titulo, programa.textos(79), padre);
    else
        platform::showMessage(platform::BoxIcon::Warning, programa.titulo, programa.textos(79) + rechazos, padre);
}

QString TextoFicheroNoLeido(const QString& aviso, const QString& ruta, const QString& motivo)
{
    const QString texto = aviso + QChar(' ') + ruta;
    // With no reason, the text is just "aviso ruta" on one line; a reason is put on a new line.
    return motivo.isEmpty() ? texto : texto + core::kSaltoLinea + motivo;
}

void InformarGrabacion(const core::ServiciosVentana& programa, bool grabado, const QString& ruta, QWidget* padre)
{
    if (grabado)
        platform::showMessage(platform::BoxIcon::Information, programa.titulo, programa.textos(82), padre);
    else
        platform::showMessage(platform::BoxIcon::Critical, programa.titulo,
                              programa.textos(81) + QChar(' ') + ruta + core::kSaltoLinea, padre);
}

void OcultarYAvisar(QWidget* ventana, bool& cerrada, const std::function<void()>& alCerrar)
{
    // The guard means a second call neither hides the window again nor calls alCerrar twice.
    if (cerrada)
        return;
    cerrada = true;
    ventana->hide();
    // Pending events are handled so the hide takes effect before the opener's callback runs.
    platform::processEvents();
    if (alCerrar)
        alCerrar();
}

}  // namespace quelvo::config
