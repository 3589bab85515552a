#pragma once
// Message boxes, file dialogs and one-line prompts go through this seam, so tests
// can answer them and read what the user would have been shown.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace quelvo::platform {

enum class BoxIcon { None, Information, Warning, Critical, Question };
enum class BoxButtons { Ok, YesNo, OkCancel, YesNoCancel, AbortRetryIgnore };
enum class BoxAnswer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

struct MessageRequest {
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    QString title;
    QString text;
    BoxAnswer defaultAnswer = BoxAnswer::Ok;
};

enum class FileDialogMode { Open, Save };

struct FileRequest {
    FileDialogMode mode = FileDialogMode::Open;
    QString title;
    QString filter;     // Qt filter text, e.g. "CSV (*.csv)"
    QString directory;  // starting folder
    QString fileName;   // proposed name
};

// What a file dialog gave back: the path and which of the request's filters
// (";;"-separated, from 0) the user had selected; -1 when not known.
struct FileChoice {
    QString path;
    int filterIndex = -1;
};

struct PromptRequest {
    QString title;
    QString label;
    QString text;  // initial value
};

// The handlers that answer dialogs. The default ones show real Qt dialogs; their
// save dialog does not ask before it names an existing file (callers ask).
struct DialogHandlers {
    std::function<BoxAnswer(const MessageRequest&, QWidget*)> message;
    std::function<std::optional<FileChoice>(const FileRequest&, QWidget*)> file;   // nullopt = cancelled
    std::function<std::optional<QString>(const PromptRequest&, QWidget*)> prompt;  // nullopt = cancelled
    // A box that does not wait for its OK (showNotice); none: `message` takes it.
    std::function<void(const MessageRequest&, QWidget*)> notice;
    // Takes down the notices with this text still shown (withdrawNotice); none: nothing to do.
    std::function<void(const QString& text, QWidget*)> withdraw;
};

// A parent whose window is not shown (a window hidden while its run goes on) is
// not used: the dialog stands on its own, so the user sees it.
BoxAnswer messageBox(const MessageRequest& request, QWidget* parent = nullptr);
// Shorthand: a box with an OK button.
void showMessage(BoxIcon icon, const QString& title, const QString& text, QWidget* parent = nullptr);
// A box with an OK button that returns at once: whatever runs beneath the caller
// (a meter exchange waiting for its answer, a pause between two requests) goes on
// while it is up. The same text over the same parent, still shown, is brought to
// the front instead of shown twice.
void showNotice(BoxIcon icon, const QString& title, const QString& text, QWidget* parent = nullptr);
// Takes down every notice with this text still shown (over `parent`, or on its
// own), once what it told no longer holds.
void withdrawNotice(const QString& text, QWidget* parent = nullptr);
// Shorthand: a Yes/No question; true for Yes.
bool askYesNo(const QString& title, const QString& text, QWidget* parent = nullptr, BoxIcon icon = BoxIcon::Question);
// chosenFilter, when given, receives FileChoice::filterIndex.
std::optional<QString> fileDialog(const FileRequest& request, QWidget* parent = nullptr, int* chosenFilter = nullptr);
std::optional<QString> prompt(const PromptRequest& request, QWidget* parent = nullptr);

// Replaces the handlers (tests); returns the former ones.
DialogHandlers setDialogHandlers(DialogHandlers handlers);
DialogHandlers defaultDialogHandlers();

}  // namespace quelvo::platform
