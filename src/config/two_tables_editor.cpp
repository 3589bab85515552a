/*
 * Ties the two tariff list widgets, their add buttons and their file buttons to the two-table
 * functions. The list widgets are the only store of the entries, and Tablas reads them back when
 * asked. The constructor filters key presses on both lists so the delete key removes an entry, and
 * it connects every click with the table index captured. Adding works on a copy of a list that is
 * written back only when the entry is taken.
 */
#include "config/two_tables_editor.h"

#include "config/dialog_helpers.h"
#include "core/file_dialog.h"
#include "core/helpers.h"
#include "platform/dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace quelvo::config {

EditorDosTablas::EditorDosTablas(const Controles& controles, core::ServiciosVentana programa, QWidget* padre)
    : QObject(padre), c_(controles), programa_(std::move(programa)), padre_(padre)
{
    for (int i = 0; i < kNumDosTablas; ++i) {
        const auto k = static_cast<size_t>(i);
        // The editor filters each list's events so that eventFilter sees the delete key.
        c_.LstTou[k]->installEventFilter(this);
        connect(c_.LstTou[k], &QListWidget::itemClicked, this, [this, i] { LstTou_Click(i); });
        connect(c_.CmdFichaEquipoTabla[k], &QPushButton::clicked, this, [this, i] { CmdFichaEquipoTabla_Click(i); });
        connect(c_.CmdFichaEquipoTablaFichero[k], &QPushButton::clicked, this,
                [this, i] { CmdFichaEquipoTablaFichero_Click(i); });
        c_.CmdFichaEquipoTabla[k]->setEnabled(true);
        c_.CmdFichaEquipoTablaFichero[k]->setEnabled(true);
    }
}

DosTablas EditorDosTablas::Tablas() const
{
    // The list texts are the tables themselves: there is no other copy to keep in step.
    return {TextosLista(c_.LstTou[0]), TextosLista(c_.LstTou[1])};
}

void EditorDosTablas::error(int n)
{
    platform::showMessage(platform::BoxIcon::Critical, programa_.titulo, texto(n), padre_);
}

void EditorDosTablas::CmdFichaEquipoTabla_Click(int i)
{
    // Indexes outside the two tables are ignored.
    if (i < 0 || i >= kNumDosTablas)
        return;
    const auto k = static_cast<size_t>(i);
    // Works on a copy, so a full table or a refused entry leaves the list as it was.
    QStringList tabla = TextosLista(c_.LstTou[k]);
    QString entrada;
    switch (AnadirPeriodo(tabla, c_.TxtHora[k]->text(), c_.TxtTarifa[k]->text(), &entrada)) {
    case ResultadoPeriodo::Anadido:
        PonerTextosLista(c_.LstTou[k], tabla);
        // AnadirPeriodo reports the entry's final text, and the matching item is selected by exact
        // text.
        if (const auto encontradas = c_.LstTou[k]->findItems(entrada, Qt::MatchExactly); !encontradas.isEmpty())
            c_.LstTou[k]->setCurrentItem(encontradas.first());
        break;
    case ResultadoPeriodo::TablaLlena:
        error(kTextoTablaLlena);
        break;
    case ResultadoPeriodo::NoValido:
        error(kTextoPeriodoNoValido);
        break;
    }
}

void EditorDosTablas::LstTou_Click(int i)
{
    if (i < 0 || i >= kNumDosTablas)
        return;
    const auto k = static_cast<size_t>(i);
    const QListWidgetItem* item = c_.LstTou[k]->currentItem();
    // Does nothing when there is no current item or it is not selected.
    if (!item || !item->isSelected())
        return;
    // The first five characters go back to the time box and the last character to the tariff box:
    // "08:00 - T1" gives "08:00" and "1".
    c_.TxtHora[k]->setText(item->text().left(5));
    c_.TxtTarifa[k]->setText(item->text().right(1));
}

void EditorDosTablas::LstTou_KeyDown(int i)
{
    if (i < 0 || i >= kNumDosTablas)
        return;
    BorrarSeleccionada(
        programa_.titulo, c_.LstTou[static_cast<size_t>(i)],
        [this](const QString& entrada) {
            return texto(kTextoBorrarEntrada) + QChar(' ') + entrada + QStringLiteral(" ? ");
        },
        padre_);
}

void EditorDosTablas::CmdFichaEquipoTablaFichero_Click(int i)
{
    // The file applies to both tables: button 0 reads and button 1 writes, whichever table's row
    // it sits in.
    if (i == 0)
        leer();
    else if (i == 1)
        grabar();
}

void EditorDosTablas::leer()
{
    int filtro = 0;
    const QString ruta = core::DialogoFichero(core::kDialogoAbrirTablas, filtro, programa_.textos, padre_);
    // An empty path ends the call with nothing changed.
    if (ruta.isEmpty())
        return;
    const LecturaDosTablas l = LeerFicheroDosTablas(ruta);
    if (!l.leido) {
        platform::showMessage(platform::BoxIcon::Critical, programa_.titulo,
                              TextoFicheroNoLeido(texto(78), ruta, l.motivo), padre_);
        return;
    }
    // Both lists are replaced even when some keys were refused; the refused keys are then listed
    // in the report.
    for (size_t k = 0; k < c_.LstTou.size(); ++k)
        PonerTextosLista(c_.LstTou[k], l.tablas[k]);
    InformarLectura(programa_, TextoRechazadas(l.rechazadas), padre_);
}

void EditorDosTablas::grabar()
{
    int filtro = 0;
    const QString ruta = core::DialogoFichero(core::kDialogoGuardarTablas, filtro, programa_.textos, padre_);
    if (ruta.isEmpty())
        return;
    // When a file that can be opened already exists, the user is asked before it is overwritten,
    // and answering No stops the write.
    if (core::PuedeAbrirseFichero(ruta) && !PreguntarSi(programa_.titulo, texto(80), padre_))
        return;
    InformarGrabacion(programa_, GrabarFicheroDosTablas(ruta, Tablas()), ruta, padre_);
}

bool EditorDosTablas::eventFilter(QObject* objeto, QEvent* evento)
{
    // Only a delete-key press on one of the two lists is taken. Returning true consumes it so the
    // list does not handle it too.
    if (evento->type() == QEvent::KeyPress && EsTeclaBorrar(*static_cast<QKeyEvent*>(evento))) {
        for (int i = 0; i < kNumDosTablas; ++i) {
            if (objeto == c_.LstTou[static_cast<size_t>(i)]) {
                LstTou_KeyDown(i);
                return true;
            }
        }
    }
    // Every other event or key goes on to the base class.
    return QObject::eventFilter(objeto, evento);
}

}  // namespace quelvo::config
