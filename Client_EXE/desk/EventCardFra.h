#pragma once

#include "EventCardData.h"
#include "EventFinish.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

// The event card: the event and its object read-only, the event's notes, the reminder box,
// the action taken and the Repeat and Finish buttons. An archived event is shown read-only.
class TEventCardFra : public QWidget {
    Q_OBJECT
public:
    explicit TEventCardFra(QWidget* parent = nullptr);

    // The translation of a key (the program's translator; the key itself by default).
    std::function<QString(const QString&)> Translate = [](const QString& k) { return k; };

    void ShowEvent(const TEventCardData& data);
    void Clear();
    QString EventId() const { return Data.Field("id_"); }
    const TEventCardData& Shown() const { return Data; }

    // Enables the reminder controls for the check box and the radio pair; a ticked reminder
    // disables Repeat.
    void UpdateReminderControls();
    // Built-in items 0..2, or the note templates ":N:caption" as N + 10.
    void FillActionTakenList(bool withTemplates, const QStringList& templates = {});
    TReminderChoice ReminderChoice() const;
    int SelectedAction() const; // -1 when none

    QLineEdit* AccountIDDBEdt;
    QLineEdit* ObjectNameDBEdt;
    QLineEdit* AddressDBedt;
    QLineEdit* CityDBEdt;
    QLineEdit* PhoneDBEdt;
    QLineEdit* ContractDBEdt;
    QLineEdit* contract2Edt;
    QLineEdit* DestinationDBEdit;
    QLineEdit* EventCodeDBEdt;
    QLineEdit* EventNameDBEdt;
    QLineEdit* EventCommentEdt;
    QLineEdit* ReminderEdt;
    QPlainTextEdit* ObjectCommentMemo;
    QTableWidget* EventNotesDbg;
    QCheckBox* RemindChk;
    QRadioButton* AfterRgb;
    QRadioButton* AtTimeRgb;
    QSpinBox* RemindHoursSpn;
    QSpinBox* RemindMinutesSpn;
    QLabel* HrsLab;
    QLabel* MinLab;
    QDateTimeEdit* RemindAtEdt;
    QLabel* actionTakenLbl;
    QComboBox* ActionTakenCmb;
    QPushButton* RepeatBtn;
    QPushButton* FinishBtn;

signals:
    void RepeatClicked();
    void FinishClicked();

private:
    void FillReminderBox();
    TEventCardData Data;
};
