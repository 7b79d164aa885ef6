#pragma once

#include <QDialog>

#include <functional>

namespace Ui {
class TmodalBlockerFrm;
}

// The small wait box shown while the operator picks a patrol driver in the dispatch window.
// It blocks the main window only (window-modal), so the dispatch window stays usable; each
// activation hands the dispatch window back its input, and closing the box while it is armed
// withdraws the assignment.
class TmodalBlockerFrm : public QDialog {
    Q_OBJECT
public:
    explicit TmodalBlockerFrm(QWidget* parent = nullptr);
    ~TmodalBlockerFrm() override;

    std::function<void(TmodalBlockerFrm*)> OnCancel;
    std::function<void(TmodalBlockerFrm*)> OnActivateProc;
    // Cleared before the box is closed by the program, so that no cancel follows.
    bool Armed = false;

    void SetTexts(const QString& text, const QString& cancelCaption);
    QString DisplayText() const;

    void cancelBtnClick();
    void FormClose();
    void FormActivate();

    void done(int result) override;

protected:
    bool event(QEvent* event) override;

private:
    Ui::TmodalBlockerFrm* ui;
};

// The one wait box, kept after it closed until the next PrepareModalBlocker.
extern TmodalBlockerFrm* modalBlockerFrm;

// Closes any box first, then makes a new armed one with the text and the Cancel caption.
void PrepareModalBlocker(const QString& text, const QString& cancelCaption,
                         QWidget* owner = nullptr);
// Prepares the box, centred on owner, and runs it modally until it closes.
void ShowModalBlocker(const QString& text, const QString& cancelCaption,
                      std::function<void(TmodalBlockerFrm*)> onCancel,
                      std::function<void(TmodalBlockerFrm*)> onActivate, QWidget* owner);
// Disarms and closes the box when there is one.
void CloseModalBlocker();
