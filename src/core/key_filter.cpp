/*
 * Filters the characters typed into input fields by kind. CaracteresFiltro gives each kind's
 * allowed set and FiltrarTecla judges one code. FiltroTeclas adds the move to the next field on
 * Enter, and FiltroTeclasCampo applies all this as an event filter, so a refused key never reaches
 * the widget. FijarLimiteTecleo and PonerTextoEntero keep a box's typing limit in a dynamic
 * property, because its maxLength is widened to show longer texts.
 */
#include "core/key_filter.h"

#include <QLineEdit>
#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace quelvo::core {

QString CaracteresFiltro(int tipo)
{
    switch (tipo) {
    case kFiltroDigitos: return QStringLiteral("0123456789");
    case kFiltroDigitosPunto: return QStringLiteral("0123456789.");
    case kFiltroFechaHora: return QStringLiteral("0123456789/: ");
    case kFiltroConSigno: return QStringLiteral("-0123456789");
    case kFiltroFecha: return QStringLiteral("0123456789/");
    case kFiltroHora: return QStringLiteral("0123456789: ");
    case kFiltroFestivo: return QStringLiteral("0123456789/*");
    default: return {};
    }
}

int FiltrarTecla(int codigo, int tipo)
{
    // Enter is tested before the control-code rule, since 13 < 32 would otherwise let it through.
    if (codigo == 13)
        return 0;
    if (codigo < 32)
        return codigo;
    if (tipo == kFiltroTodo)
        return codigo;
    // A code above 0xFFFF cannot be one UTF-16 unit and is refused. An unknown kind's empty set
    // refuses every printable code.
    if (codigo > 0xFFFF || !CaracteresFiltro(tipo).contains(QChar(static_cast<char16_t>(codigo))))
        return 0;
    return codigo;
}

int FiltroTeclas(int& codigo, int tipo)
{
    // Whether the key was Enter must be noted before FiltrarTecla turns it into 0.
    const bool enter = codigo == 13;
    codigo = FiltrarTecla(codigo, tipo);
    if (enter) {
        if (QWidget* foco = QApplication::focusWidget()) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            QCoreApplication::sendEvent(foco, &tab);
        }
    }
    return codigo;
}

FiltroTeclasCampo::FiltroTeclasCampo(QWidget* campo, int tipo)
    : QObject(campo), tipo_(tipo)
{
    // The filter is a child of the field, so it is deleted together with the field.
    campo->installEventFilter(this);
}

bool FiltroTeclasCampo::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QObject::eventFilter(objeto, evento);
    auto* tecla = static_cast<QKeyEvent*>(evento);
    int codigo = -1;
    // Return and Enter are recognised by their key, because their text may be "\r" or empty. Other
    // keys are recognised by the first character of their text.
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
        codigo = 13;
    else if (!tecla->text().isEmpty())
        codigo = tecla->text().at(0).unicode();
    if (codigo < 0 || (codigo < 32 && codigo != 13))
        return false;  // navigation, Backspace, shortcuts: untouched
    // Enter is always consumed: the field never sees it, and the focus moves on.
    if (codigo == 13) {
        int c = codigo;
        FiltroTeclas(c, tipo_);
        return true;
    }
    // A printable key is consumed when filtering turns it into 0. For example, a letter typed into
    // a kFiltroDigitos field is dropped.
    return FiltrarTecla(codigo, tipo_) == 0;
}

FiltroTeclasCampo* AplicarFiltroTeclas(QWidget* campo, int tipo) { return new FiltroTeclasCampo(campo, tipo); }

void FijarLimiteTecleo(QLineEdit* caja, int limite)
{
    caja->setProperty("limiteTecleo", limite);
    caja->setMaxLength(limite);
}

void PonerTextoEntero(QLineEdit* caja, const QString& texto)
{
    bool ok = false;
    // The property, not maxLength, holds the limit because maxLength may have been widened by an
    // earlier call. With limit 10, a 15-character text sets maxLength to 15, and a later
    // 4-character text brings it back to 10.
    int limite = caja->property("limiteTecleo").toInt(&ok);
    if (!ok)
        limite = caja->maxLength();
    caja->setMaxLength(std::max(limite, static_cast<int>(texto.size())));
    caja->setText(texto);
}

}  // namespace quelvo::core
