#pragma once

#include <QDialog>

namespace Ui {
class InputBoxFrm;
}

// Asks for one line of text, optionally hidden as a password.
class TInputBoxFrm : public QDialog {
    Q_OBJECT
public:
    explicit TInputBoxFrm(QWidget* parent = nullptr);
    ~TInputBoxFrm() override;

    void Setup(const QString& caption, const QString& prompt, bool password);
    QString Value() const;

private:
    Ui::InputBoxFrm* ui;
};

// True when the operator pressed OK; value gets the typed text in every case.
bool ShowInputBox(const QString& caption, const QString& prompt, QString& value, bool password);
