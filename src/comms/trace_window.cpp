/*
 * Formats trace lines and keeps the trace window's text, whether the window is shown or hidden.
 * LineaTraza writes each line into a string sized in advance by LargoLinea, so the two must agree
 * on every character. While the window is visible, analiza adds each line to texto_ and to the box
 * at once. While it is hidden, analiza queues the raw bytes in pendientes_ and only counts
 * characters in largo_, so cortar can trim by count. completar renders the queue into texto_, and
 * volcar refills the box when pendiente_ marks it as lagging. Text1, showEvent and analiza call
 * volcar before the box is used.
 */
#include "comms/trace_window.h"

#include "core/language.h"
#include "core/program_state.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFont>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvo::comms {

namespace {

int AnchoByte(VistaTraza vista)
{
    // Digits per byte in each view; the comma after each byte is counted separately.
    return vista == VistaTraza::Hexadecimal ? 2 : vista == VistaTraza::Decimal ? 3 : 8;
}

// Characters of LineaTraza(a, ..., pasarela, vista) for n = a.size().
qsizetype LargoLinea(qsizetype n, int pasarela, VistaTraza vista)
{
    if (pasarela == kTrazaTexto)
        return n;
    const bool copia = pasarela == kTrazaLegible && n > 0;  // printable copy " ('...')"
    const qsizetype marca = pasarela == kTrazaBytesOcultos ? qsizetype(sizeof(kMarcaOculta) - 1) : 0;
    // For example, 3 bytes in hexadecimal with a printable copy give 3 + 3*3 + 8 = 20 characters
    // ("Tx 01,02,03, ('...')"). 2 hidden bytes in decimal give 3 + 2*4 + 4 = 15.
    return 3 + n * (AnchoByte(vista) + 1) + (copia ? n + 5 : 0) + marca;
}

}  // namespace

QString LineaTraza(const QByteArray& a, int sentido, int pasarela, VistaTraza vista)
{
    if (pasarela == kTrazaTexto)
        return QString::fromLatin1(a);
    static constexpr char kHex[] = "0123456789ABCDEF";
    const bool copia = pasarela == kTrazaLegible && !a.isEmpty();
    // The line is written in place: one allocation, no per-character appends.
    QString linea(LargoLinea(a.size(), pasarela, vista), Qt::Uninitialized);
    QChar* p = linea.data();
    *p++ = QLatin1Char(sentido == kTrazaEnviado ? 'T' : 'R');
    *p++ = QLatin1Char('x');
    *p++ = QLatin1Char(' ');
    for (char c : a) {
        const auto b = static_cast<quint8>(c);
        switch (vista) {
        case VistaTraza::Hexadecimal:
            *p++ = QLatin1Char(kHex[b >> 4]);
            *p++ = QLatin1Char(kHex[b & 15]);
            break;
        case VistaTraza::Decimal:
            *p++ = QLatin1Char(static_cast<char>('0' + b / 100));
            *p++ = QLatin1Char(static_cast<char>('0' + b / 10 % 10));
            *p++ = QLatin1Char(static_cast<char>('0' + b % 10));
            break;
        case VistaTraza::Binario:
            for (int bit = 7; bit >= 0; --bit)
                *p++ = QLatin1Char((b >> bit) & 1 ? '1' : '0');
            break;
        }
        *p++ = QLatin1Char(',');
    }
    if (copia) {
        for (char ch : {' ', '(', '\''})
            *p++ = QLatin1Char(ch);
        for (char c : a) {
            const auto b = static_cast<quint8>(c);
            *p++ = b < 32 ? QChar(1) : QChar(b);  // bytes read as Latin-1 characters
        }
        *p++ = QLatin1Char('\'');
        *p++ = QLatin1Char(')');
    }
    if (pasarela == kTrazaBytesOcultos)
        for (const char* m = kMarcaOculta; *m; ++m)
            *p++ = QLatin1Char(*m);
    return linea;
}

FrmAnalizador::FrmAnalizador(std::function<bool()> saliendo, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), saliendo_(std::move(saliendo))
{
    setObjectName(QStringLiteral("FrmAnalizador"));
    // 11850 x 2475 twips at 15 twips a pixel.
    resize(790, 165);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolbar1_ = new QToolBar(this);
    toolbar1_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar1_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(toolbar1_);

    text1_ = new QPlainTextEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setReadOnly(true);
    text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fuente(QStringLiteral("Courier New"));
    fuente.setStyleHint(QFont::Monospace);
    fuente.setPointSizeF(9.75);
    fuente.setBold(true);
    text1_->setFont(fuente);
    layout->addWidget(text1_, 1);

    QStyle* s = style();
    // Each button keeps its key in the action's data and sits in botones_ at its toolbar position.
    // Positions 2, 6 and 8 are separators and stay null.
    auto boton = [&](int posicion, const char* clave, const QString& rotulo, QStyle::StandardPixmap icono) {
        QAction* a = toolbar1_->addAction(s->standardIcon(icono), rotulo);
        a->setData(QString::fromLatin1(clave));
        botones_[posicion] = a;
        return a;
    };
    connect(boton(1, "cerrar", QStringLiteral("Cerrar"), QStyle::SP_DialogCloseButton), &QAction::triggered, this,
            [this] { Toolbar1_ButtonClick(QStringLiteral("cerrar")); });
    toolbar1_->addSeparator();
    vistas_ = new QActionGroup(this);
    vistas_->setExclusive(true);
    // The three view buttons form an exclusive group, so only one can be checked.
    for (auto [pos, clave, rotulo] : {std::tuple{3, "hexadecimal", "Hexadecimal"}, std::tuple{4, "decimal", "Decimal"},
                                      std::tuple{5, "", "Binario"}}) {
        QAction* a = boton(pos, clave, QString::fromLatin1(rotulo), QStyle::SP_FileDialogDetailedView);
        a->setCheckable(true);
        vistas_->addAction(a);
    }
    // Hexadecimal is the view at start.
    botones_[3]->setChecked(true);
    toolbar1_->addSeparator();
    connect(boton(7, "borrar", QStringLiteral("Borrar"), QStyle::SP_TrashIcon), &QAction::triggered, this,
            [this] { Toolbar1_ButtonClick(QStringLiteral("borrar")); });
    toolbar1_->addSeparator();
    connect(boton(9, "copiar", QStringLiteral("Copiar"), QStyle::SP_FileIcon), &QAction::triggered, this,
            [this] { Toolbar1_ButtonClick(QStringLiteral("copiar")); });
    Idiomas();
}

void FrmAnalizador::Idiomas()
{
    setWindowTitle(core::TextoIdioma(323));
    // Each pair is a button position and a text key. The tooltip uses the next key, padded with
    // spaces.
    const std::pair<int, int> textos[] = {{1, 324}, {3, 326}, {4, 328}, {5, 330}, {7, 332}, {9, 334}};
    for (auto [posicion, clave] : textos) {
        botones_[posicion]->setText(core::TextoIdioma(clave));
        botones_[posicion]->setToolTip(QLatin1Char(' ') + core::TextoIdioma(clave + 1) + QLatin1Char(' '));
    }
}

QAction* FrmAnalizador::Boton(int posicion) const
{
    // Positions outside 1..9 give null instead of reading past the array.
    return posicion >= 1 && posicion <= 9 ? botones_[posicion] : nullptr;
}

VistaTraza FrmAnalizador::Vista() const
{
    // In the exclusive group, neither hexadecimal nor binary checked means decimal.
    if (botones_[3]->isChecked())
        return VistaTraza::Hexadecimal;
    if (botones_[5]->isChecked())
        return VistaTraza::Binario;
    return VistaTraza::Decimal;
}

void FrmAnalizador::setVista(VistaTraza vista)
{
    botones_[vista == VistaTraza::Hexadecimal ? 3 : vista == VistaTraza::Decimal ? 4 : 5]->setChecked(true);
}

void FrmAnalizador::analiza(const QByteArray& a, int sentido, int pasarela)
{
    // The view is fixed when a line is traced. A later change of view affects only later lines,
    // including queued ones.
    const VistaTraza vista = Vista();
    if (!isVisible()) {
        // A hidden trace keeps the bytes and the view of each line and writes the
        // text only when someone reads it, so tracing costs the exchanges next to
        // nothing while nobody watches. Its length is known all the same, and it
        // is cut at the same line as the written text would be.
        pendientes_.push_back({a, sentido, pasarela, vista});
        // The +2 counts CR LF, so the hidden trace is cut at the same length as written text would
        // be.
        largo_ += LargoLinea(a.size(), pasarela, vista) + 2;
        pendiente_ = true;
        if (largo_ > kLimiteTexto)
            cortar();
        return;
    }
    // Queued lines are rendered first, so they stay ahead of the new one.
    completar();
    const QString linea = LineaTraza(a, sentido, pasarela, vista);
    texto_ += linea;
    texto_ += QStringLiteral("\r\n");
    bool cortado = false;
    // For example, 30010 characters exceed 30000, so the last 10000 are kept.
    if (texto_.size() > kLimiteTexto) {
        texto_ = texto_.right(kTextoConservado);
        cortado = true;
    }
    // Nothing is pending here, so the count equals the text.
    largo_ = texto_.size();
    // The box is filled again when it lags behind the text.
    if (pendiente_ || cortado) {
        pendiente_ = true;
        volcar();
        return;
    }
    // appendPlainText adds its own line break, so the box gets the line without CR LF.
    text1_->appendPlainText(linea);
    text1_->moveCursor(QTextCursor::End);
}

QString FrmAnalizador::Texto() const
{
    completar();
    return texto_;
}

void FrmAnalizador::completar() const
{
    if (pendientes_.empty())
        return;
    // largo_ covers texto_ and every queued line, so one reservation is enough.
    texto_.reserve(largo_);
    for (const Pendiente& p : pendientes_) {
        const QString linea = LineaTraza(p.a, p.sentido, p.pasarela, p.vista);
        if (saltar_ > 0) {
            // The first line lost its start when the trace was cut.
            const QString entera = linea + QStringLiteral("\r\n");
            // The cut is taken from the line with its CR LF, so it may also fall inside the line
            // break.
            texto_ += QStringView(entera).mid(saltar_);
            saltar_ = 0;
            continue;
        }
        texto_ += linea;
        texto_ += QStringLiteral("\r\n");
    }
    pendientes_.clear();
}

void FrmAnalizador::cortar()
{
    // Keeps the last kTextoConservado characters: what goes is dropped from the
    // front of the written text, then whole pending lines, then the start of the
    // first one left; no dropped line is ever written.
    qsizetype exceso = largo_ - kTextoConservado;
    // For example, with largo_ 30020 and texto_ holding 5000 characters, the excess of 20020
    // clears texto_. The remaining 15020 come off the queued lines.
    if (exceso < texto_.size()) {
        texto_.remove(0, exceso);
        exceso = 0;
    } else {
        exceso -= texto_.size();
        texto_.clear();
    }
    while (exceso > 0) {
        const Pendiente& p = pendientes_.front();
        // These are the characters still left of the front line, CR LF included, after any earlier
        // cut.
        const qsizetype resto = LargoLinea(p.a.size(), p.pasarela, p.vista) + 2 - saltar_;
        if (resto > exceso) {
            // A line longer than the remaining excess is kept, with only its start marked as cut.
            saltar_ += exceso;
            break;
        }
        exceso -= resto;
        saltar_ = 0;
        pendientes_.pop_front();
    }
    // The written text and the queue now total exactly kTextoConservado.
    largo_ = kTextoConservado;
}

void FrmAnalizador::volcar()
{
    if (!pendiente_)
        return;
    completar();
    pendiente_ = false;
    QString vista = texto_;
    // The box gets LF line ends and no final break, the same shape appendPlainText builds.
    vista.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (vista.endsWith(QLatin1Char('\n')))
        vista.chop(1);
    text1_->setPlainText(vista);
    // The caret goes to the end, so a visible trace shows its newest line.
    text1_->moveCursor(QTextCursor::End);
}

QPlainTextEdit* FrmAnalizador::Text1()
{
    volcar();
    return text1_;
}

void FrmAnalizador::showEvent(QShowEvent* event)
{
    volcar();
    QWidget::showEvent(event);
}

void FrmAnalizador::Toolbar1_ButtonClick(const QString& clave)
{
    if (clave == QLatin1String("cerrar")) {
        hide();
    } else if (clave == QLatin1String("borrar")) {
        // Every part of the trace and its character count is reset, so the count starts again from
        // zero.
        texto_.clear();
        pendientes_.clear();
        saltar_ = 0;
        largo_ = 0;
        text1_->clear();
        pendiente_ = false;
    } else if (clave == QLatin1String("copiar")) {
        if (QClipboard* c = QApplication::clipboard()) {
            c->clear();
            // Texto renders the queued lines first, so the copy includes lines traced while
            // hidden.
            c->setText(Texto());
        }
    }
}

void FrmAnalizador::closeEvent(QCloseEvent* event)
{
    // Until the callback reports the program's end, a close only hides the window and keeps the
    // trace.
    if (!saliendo_ || !saliendo_()) {
        hide();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

FrmAnalizador& analizador()
{
    // Kept until the program ends.
    static FrmAnalizador* ventana = new FrmAnalizador([] { return core::programa().Saliendo == 1; });
    return *ventana;
}

void MostrarAnalizador()
{
    FrmAnalizador& v = analizador();
    // Showing the window runs showEvent, which fills the box with any queued lines.
    v.show();
    v.raise();
    v.activateWindow();
}

}  // namespace quelvo::comms
