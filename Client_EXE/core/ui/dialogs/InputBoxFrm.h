#pragma once

#include <QDialog>

class IOperatorMessages;

namespace Ui {
class InputBoxFrm;
}

// Asks for one line of text, optionally hidden as a password.
class TInputBoxFrm : public QDialog {
    Q_OBJECT
public:
    explicit TInputBoxFrm(QWidget* parent = nullptr);
    ~TInputBoxFrm() override;

    // maxLength > 0: typing stops there, with the length message in `boxes`.
    void Setup(IOperatorMessages* boxes, const QString& caption, const QString& prompt,
               bool password, int maxLength = 0);
    QString Value() const;

private:
    Ui::InputBoxFrm* ui;
};

// True when the operator pressed OK; value gets the typed text in every case.
// maxLength > 0 limits the typed text as the box it repeats is limited.
bool ShowInputBox(IOperatorMessages* boxes, const QString& caption, const QString& prompt,
                  QString& value, bool password, int maxLength = 0);
