#pragma once
// One disabled code: the code, the operator's note and the time until which the code stays
// disabled. The dialog checks what it can before it closes with OK, and hands the row to its
// keeper (the card's list, or the database for the desk) while it is still open, so that a row
// the keeper refuses loses nothing the operator typed.

#include "DialogRunner.h"
#include "DisabledEvents.h"

#include <QDialog>

namespace Ui {
class TEventCodeWithNoteFrm;
}

class IOperatorMessages;

// Where the dialog's row goes.
class IDisabledEventKeeper {
public:
    virtual ~IDisabledEventKeeper() = default;
    // Another row of the object holds the code (the row edited itself does not count).
    virtual bool CodeTaken(const QString& code) = 0;
    // Takes the row; an error (std::exception) keeps the dialog open with its text shown.
    virtual void Post(const TDisabledEvent& row) = 0;
};

class TEventCodeWithNoteFrm : public QDialog {
    Q_OBJECT
public:
    TEventCodeWithNoteFrm(IDisabledEventKeeper& keeper, IOperatorMessages* boxes,
                          QWidget* parent = nullptr);
    ~TEventCodeWithNoteFrm() override;

    void SetRow(const TDisabledEvent& row);
    // The row as the fields hold it.
    TDisabledEvent Row() const;

    // OK: the time, the note and the code are checked in this order; the dialog closes only
    // once the keeper took the row.
    void OkBtnClick();
    // The time field left: an unreadable time is said and replaced by the current time.
    bool SheduleTimeTEdValidate();

    Ui::TEventCodeWithNoteFrm* Form() const { return ui; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EventCodeMEdChange(const QString& typed);
    void Warn(const QString& key, QWidget* field);

    Ui::TEventCodeWithNoteFrm* ui;
    IDisabledEventKeeper& FKeeper;
    IOperatorMessages* FBoxes;
    TDisabledEvent FRow;
    bool FValidating = false;
};

// The time as the dialog shows and reads it.
QString DisabledEventTimeText(const QDateTime& time);
// Invalid when the text is no date and time.
QDateTime ParseDisabledEventTime(const QString& text);

// Runs the dialog over the row; True when it ended with OK (the keeper took the row, which is
// given back as taken).
bool ShowEventCodeWithNote(IDialogRunner<TEventCodeWithNoteFrm>& dialogs, TDisabledEvent& row,
                           IDisabledEventKeeper& keeper, IOperatorMessages* boxes,
                           QWidget* owner = nullptr);
