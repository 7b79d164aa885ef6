#pragma once

#include <QDialog>
#include <QPointer>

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

    // Cleared before the box is closed by the program, so that no cancel follows.
    bool Armed = false;

    void SetTexts(const QString& text, const QString& cancelCaption);
    QString DisplayText() const;

    void cancelBtnClick();
    void FormClose();
    void FormActivate();

    void done(int result) override;

signals:
    // The operator closed the armed box.
    void Cancelled();
    // The box became the active window.
    void Activated();

protected:
    bool event(QEvent* event) override;

private:
    Ui::TmodalBlockerFrm* ui;
};

// The desk's one wait box, kept after it closed until the next Prepare.
class TModalBlocker {
public:
    TModalBlocker() = default;
    ~TModalBlocker();
    TModalBlocker(const TModalBlocker&) = delete;
    TModalBlocker& operator=(const TModalBlocker&) = delete;

    TmodalBlockerFrm* Box() const { return FBox; }
    // Closes any box first, then makes a new armed one with the text and the Cancel caption.
    void Prepare(const QString& text, const QString& cancelCaption, QWidget* owner = nullptr);
    // Prepares the box, centred on owner, and runs it modally until it closes; the receiver's
    // slots answer the box's cancel and activation meanwhile.
    template <class Receiver>
    void Show(const QString& text, const QString& cancelCaption, Receiver* receiver,
              void (Receiver::*onCancel)(), void (Receiver::*onActivate)(), QWidget* owner) {
        Prepare(text, cancelCaption, owner);
        QObject::connect(FBox, &TmodalBlockerFrm::Cancelled, receiver, onCancel);
        QObject::connect(FBox, &TmodalBlockerFrm::Activated, receiver, onActivate);
        Run();
    }
    // Disarms and closes the box when there is one.
    void Close();

private:
    void Run();
    QPointer<TmodalBlockerFrm> FBox;
};
