#pragma once
// The multi-line note of the event card: up to 1000 characters with their count.

#include <QDialog>

#include <optional>

namespace Ui {
class TmultiLineNoteFrm;
}

class IOperatorMessages;

class TmultiLineNoteFrm : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxLength = 1000;

    // An empty note is refused in `boxes`.
    explicit TmultiLineNoteFrm(IOperatorMessages* boxes, QWidget* parent = nullptr);
    ~TmultiLineNoteFrm() override;

    QString Content() const;
    // The counter: the memo's length, "/" and 1000.
    void contentMmoKeyUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Text pasted or typed past the limit is dropped where it went in.
    void KeepWithinLimit();
    // OK: an empty note, or one of blanks, is refused.
    void okBtnClick();

    Ui::TmultiLineNoteFrm* ui;
    IOperatorMessages* FBoxes;
};

// Runs the dialog modally: the memo's text on OK, nothing on Cancel.
std::optional<QString> RunMultiLineNote(QWidget* owner, IOperatorMessages* boxes);
