#pragma once
// The questions and error messages a dialog puts to the operator. A dialog asks through this
// interface, handed to its constructor, so that a test can answer in the operator's place;
// without one the dialog asks with message boxes of its own.

#include <QMessageBox>
#include <QString>

class Questions {
public:
    virtual ~Questions() = default;
    virtual bool AskYesNo(const QString& text, const QString& caption) = 0;
    virtual void ShowError(const QString& text, const QString& caption) = 0;
};

// Message boxes over `parent` with the icons the dialog shows (question, warning or critical).
class MessageBoxQuestions final : public Questions {
public:
    MessageBoxQuestions(QWidget* parent, QMessageBox::Icon askIcon, QMessageBox::Icon errorIcon)
        : FParent(parent), FAskIcon(askIcon), FErrorIcon(errorIcon) {}

    bool AskYesNo(const QString& text, const QString& caption) override;
    void ShowError(const QString& text, const QString& caption) override;

private:
    QWidget* FParent;
    QMessageBox::Icon FAskIcon;
    QMessageBox::Icon FErrorIcon;
};
