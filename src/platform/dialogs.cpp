/*
 * Routes message boxes, notices, file dialogs and text prompts through a replaceable set of
 * handlers, held in one function-local static that starts as the Qt-backed handlers defined here.
 * Public calls build a request, replace a parent whose window is hidden with no parent, and hand
 * it to the current handler; withdrawNotice passes its parent unchanged. Modal boxes block in
 * exec() and map the clicked button back to BoxAnswer. Notices are non-modal, delete themselves on
 * close, and carry their text in a dynamic property, so a repeat can be found and raised and a
 * withdrawal can find and close them.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace quelvo::platform {
namespace {

// The title, text, icon, buttons and default button of a request.
void prepareBox(QMessageBox& box, const MessageRequest& r)
{
    box.setWindowTitle(r.title);
    box.setText(r.text);
    // BoxIcon::None leaves the box without an icon.
    switch (r.icon) {
    case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    case BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case BoxIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case BoxIcon::Question: box.setIcon(QMessageBox::Question); break;
    case BoxIcon::None: break;
    }
    // Each BoxButtons value is handled below, so this Ok only stands until the switch assigns.
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (r.buttons) {
    case BoxButtons::Ok: buttons = QMessageBox::Ok; break;
    case BoxButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case BoxButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case BoxButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case BoxButtons::AbortRetryIgnore: buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    }
    box.setStandardButtons(buttons);
    switch (r.defaultAnswer) {
    case BoxAnswer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
    case BoxAnswer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
    case BoxAnswer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
    case BoxAnswer::No: box.setDefaultButton(QMessageBox::No); break;
    case BoxAnswer::Abort: box.setDefaultButton(QMessageBox::Abort); break;
    case BoxAnswer::Retry: box.setDefaultButton(QMessageBox::Retry); break;
    case BoxAnswer::Ignore: box.setDefaultButton(QMessageBox::Ignore); break;
    }
}

BoxAnswer showQtMessage(const MessageRequest& r, QWidget* parent)
{
    QMessageBox box(parent);
    prepareBox(box, r);
    // exec() returns the clicked standard button. Any result not listed, Ok included, becomes
    // BoxAnswer::Ok.
    switch (box.exec()) {
    case QMessageBox::Yes: return BoxAnswer::Yes;
    case QMessageBox::No: return BoxAnswer::No;
    case QMessageBox::Cancel: return BoxAnswer::Cancel;
    case QMessageBox::Abort: return BoxAnswer::Abort;
    case QMessageBox::Retry: return BoxAnswer::Retry;
    case QMessageBox::Ignore: return BoxAnswer::Ignore;
    default: return BoxAnswer::Ok;
    }
}

// Marks a notice with its text, so the same one is raised rather than repeated.
const char* const kNoticeText = "quelvoNoticeText";

void showQtNotice(const MessageRequest& r, QWidget* parent)
{
    // Only direct children of the parent are searched. With no parent nothing is looked up, so a
    // parentless notice with the same text is shown again.
    const QList<QMessageBox*> shown = parent ? parent->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)
                                             : QList<QMessageBox*>{};
    for (QMessageBox* b : shown) {
        // Matching uses only the text and visibility; title and icon are not compared.
        if (b->isVisible() && b->property(kNoticeText).toString() == r.text) {
            b->raise();
            b->activateWindow();
            return;
        }
    }
    // WA_DeleteOnClose frees the box when it closes, and show() returns at once instead of waiting
    // for OK.
    auto* box = new QMessageBox(parent);
    prepareBox(*box, r);
    box->setProperty(kNoticeText, r.text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void withdrawQtNotice(const QString& text, QWidget* parent)
{
    // Direct children of the parent plus every top-level message box are searched, so notices
    // shown without a parent are found too. contains() keeps a box from being listed twice.
    QList<QMessageBox*> shown = parent ? parent->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)
                                       : QList<QMessageBox*>{};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && !shown.contains(b))
            shown << b;
    // close() also deletes the box, through WA_DeleteOnClose.
    for (QMessageBox* b : shown)
        if (b->isVisible() && b->property(kNoticeText).toString() == text)
            b->close();
}

std::optional<FileChoice> showQtFile(const FileRequest& r, QWidget* parent)
{
    // Directory "/data" and name "a.csv" give "/data/a.csv"; if either is empty, the other is used
    // alone.
    QString start = r.directory;
    if (!r.fileName.isEmpty())
        start = start.isEmpty() ? r.fileName : start + QChar('/') + r.fileName;
    QString selected;
    // The program asks its own question before it replaces a file, in the user's
    // language: the dialog asks none.
    const QString path = r.mode == FileDialogMode::Open
                             ? QFileDialog::getOpenFileName(parent, r.title, start, r.filter, &selected)
                             : QFileDialog::getSaveFileName(parent, r.title, start, r.filter, &selected,
                                                            QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return std::nullopt;
    // For filter "CSV (*.csv);;All (*)" with "All (*)" selected, the index is 1. A selected text
    // not in the list gives -1.
    return FileChoice{path, static_cast<int>(r.filter.split(QStringLiteral(";;")).indexOf(selected))};
}

std::optional<QString> showQtPrompt(const PromptRequest& r, QWidget* parent)
{
    bool ok = false;
    // ok stays false when the user cancels, which maps to nullopt.
    const QString text = QInputDialog::getText(parent, r.title, r.label, QLineEdit::Normal, r.text, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

DialogHandlers& handlers()
{
    // Copied from the defaults on first use; setDialogHandlers later overwrites this same object.
    static DialogHandlers h = defaultDialogHandlers();
    return h;
}

// A window hidden while its run goes on (closed by the user) still shows that
// run's boxes: a dialog over a hidden window may stay hidden with it, so a parent
// whose window is not shown gives way to none and the box stands on its own.
QWidget* shownParent(QWidget* parent)
{
    // window() gives the parent's top-level window, so a hidden ancestor window also drops the
    // parent.
    return parent && parent->window()->isVisible() ? parent : nullptr;
}

}  // namespace

DialogHandlers defaultDialogHandlers()
{
    // The order follows the fields of DialogHandlers: message, file, prompt, notice, withdraw.
    return {showQtMessage, showQtFile, showQtPrompt, showQtNotice, withdrawQtNotice};
}

DialogHandlers setDialogHandlers(DialogHandlers h)
{
    // Copies the current handlers before overwriting, so a test can restore them afterwards.
    DialogHandlers old = handlers();
    handlers() = std::move(h);
    return old;
}

BoxAnswer messageBox(const MessageRequest& request, QWidget* parent)
{
    return handlers().message(request, shownParent(parent));
}

void showMessage(BoxIcon icon, const QString& title, const QString& text, QWidget* parent)
{
    MessageRequest r;
    r.icon = icon;
    r.title = title;
    r.text = text;
    messageBox(r, parent);
}

void showNotice(BoxIcon icon, const QString& title, const QString& text, QWidget* parent)
{
    MessageRequest r;
    r.icon = icon;
    r.title = title;
    r.text = text;
    const DialogHandlers& h = handlers();
    // With no notice handler, the message handler shows the box instead, and that handler blocks
    // until answered.
    if (h.notice)
        h.notice(r, shownParent(parent));
    else
        h.message(r, shownParent(parent));
}

void withdrawNotice(const QString& text, QWidget* parent)
{
    const DialogHandlers& h = handlers();
    // The raw parent is passed, so boxes parented to a hidden window are still found and closed.
    if (h.withdraw)
        h.withdraw(text, parent);
}

bool askYesNo(const QString& title, const QString& text, QWidget* parent, BoxIcon icon)
{
    MessageRequest r;
    r.icon = icon;
    r.buttons = BoxButtons::YesNo;
    r.title = title;
    r.text = text;
    r.defaultAnswer = BoxAnswer::Yes;
    return messageBox(r, parent) == BoxAnswer::Yes;
}

std::optional<QString> fileDialog(const FileRequest& request, QWidget* parent, int* chosenFilter)
{
    const std::optional<FileChoice> choice = handlers().file(request, shownParent(parent));
    // Set to -1 when the dialog was cancelled.
    if (chosenFilter)
        *chosenFilter = choice ? choice->filterIndex : -1;
    if (!choice)
        return std::nullopt;
    return choice->path;
}

std::optional<QString> prompt(const PromptRequest& request, QWidget* parent)
{
    return handlers().prompt(request, shownParent(parent));
}

}  // namespace quelvo::platform
