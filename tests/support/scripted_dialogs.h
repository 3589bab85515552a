#pragma once
// Answers the program's message boxes, file dialogs and prompts from a script and
// records what they showed. Installed for the life of the object.
#include "platform/dialogs.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace quelvo::test {

class ScriptedDialogs {
public:
    ScriptedDialogs()
    {
        old_ = platform::setDialogHandlers({
            [this](const platform::MessageRequest& r, QWidget* parent) {
                messages.push_back(r);
                parents.push_back(parent);
                if (answers.empty())
                    return r.buttons == platform::BoxButtons::YesNo ? platform::BoxAnswer::Yes : platform::BoxAnswer::Ok;
                auto a = answers.front();
                answers.pop_front();
                return a;
            },
            [this](const platform::FileRequest& r, QWidget*) -> std::optional<platform::FileChoice> {
                files.push_back(r);
                int filter = -1;
                if (!fileFilters.empty()) {
                    filter = fileFilters.front();
                    fileFilters.pop_front();
                }
                if (filePaths.empty())
                    return std::nullopt;
                // The text itself is copied, not the optional (gcc 12 warns about the copy of an optional).
                const bool elegido = filePaths.front().has_value();
                const QString ruta = filePaths.front().value_or(QString());
                filePaths.pop_front();
                if (!elegido)
                    return std::nullopt;
                return platform::FileChoice{ruta, filter};
            },
            [this](const platform::PromptRequest& r, QWidget*) -> std::optional<QString> {
                prompts.push_back(r);
                if (promptAnswers.empty())
                    return std::nullopt;
                const bool respondido = promptAnswers.front().has_value();
                const QString texto = promptAnswers.front().value_or(QString());
                promptAnswers.pop_front();
                if (!respondido)
                    return std::nullopt;
                return texto;
            },
            [this](const platform::MessageRequest& r, QWidget* parent) {
                messages.push_back(r);
                parents.push_back(parent);
                notices.push_back(r.text);
            },
            [this](const QString& text, QWidget*) { withdrawn.push_back(text); },
        });
    }
    ~ScriptedDialogs() { platform::setDialogHandlers(old_); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Texts of the message boxes shown so far.
    QStringList texts() const
    {
        QStringList t;
        for (const auto& m : messages)
            t << m.text;
        return t;
    }

    std::vector<platform::MessageRequest> messages;
    // The parent each message box was given (null: none), in step with `messages`
    // while neither is cleared on its own.
    std::vector<QWidget*> parents;
    // The texts of the boxes among `messages` that did not wait for their OK
    // (platform::showNotice).
    QStringList notices;
    // The texts of the notices taken down (platform::withdrawNotice), in order.
    QStringList withdrawn;
    std::vector<platform::FileRequest> files;
    std::vector<platform::PromptRequest> prompts;
    std::deque<platform::BoxAnswer> answers;             // default: Yes for questions, else Ok
    std::deque<std::optional<QString>> filePaths;        // default: cancelled
    std::deque<int> fileFilters;                         // filter picked (from 0); default: not known
    std::deque<std::optional<QString>> promptAnswers;    // default: cancelled

private:
    platform::DialogHandlers old_;
};

}  // namespace quelvo::test
