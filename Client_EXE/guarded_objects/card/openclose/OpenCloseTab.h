#pragma once

#include "ObjectCardTab.h"

#include <QList>
#include <QPair>
#include <QSpinBox>
#include <QString>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;

// A spin edit of the schedule: hours and minutes shown with two digits, and a word when the
// operator leaves it with its text emptied (the page puts a value in then).
class TScheduleSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    TScheduleSpinEdit(int maximum, bool twoDigits, QWidget* parent = nullptr);

signals:
    void LeftEmpty();

protected:
    QString textFromValue(int value) const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool FTwoDigits;
};

// The object card's open/close schedule page: whether the object's opening and closing are
// tracked, the expected opening and closing time of every weekday and of holidays, the allowed
// deviations and a few switches. Everything on it is a column of the card's row: the operator's
// changes go into the edit's row and are written with it at Apply.
class TOpenCloseTab : public TObjectCardTab {
    Q_OBJECT
public:
    explicit TOpenCloseTab(IObjectCard& card, QWidget* parent = nullptr);

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;
    bool OfferWheel(QWheelEvent* wheel) override;

    // Each day's opening time is editable exactly while its opening is checked, the closing
    // time likewise (through the day's control groups, so a card that may not be changed keeps
    // them off).
    void UpdateOpenCloseControls();
    // The checked days take the default times: a checked opening the default opening time, a
    // checked closing the default closing time.
    void SetCheckedDays();
    // Asks the operator first.
    void SetCheckedDaysBtnClick();

    // The schedule's days in their order, as the columns name them: Monday first, holidays last.
    static QString DayName(int day);

private:
    struct TDay {
        QCheckBox* SeekOpen = nullptr;
        QCheckBox* SeekClose = nullptr;
        QCheckBox* Special = nullptr;
        TScheduleSpinEdit* OpenHour = nullptr;
        TScheduleSpinEdit* OpenMin = nullptr;
        TScheduleSpinEdit* CloseHour = nullptr;
        TScheduleSpinEdit* CloseMin = nullptr;
        QLabel* Name = nullptr;
    };

    void Build();
    void TranslateTexts();
    QWidget* BuildDays();
    QWidget* BuildDefaults();
    QWidget* BuildDeviations();
    QWidget* BuildSwitches();
    QGroupBox* BuildSeekGroup();
    TScheduleSpinEdit* Spin(const QString& name, const QString& field, int maximum, bool twoDigits,
                            int tag);
    QCheckBox* Check(const QString& name, const QString& field);
    // Fills an emptied editor with the value given when the operator leaves it.
    void FillOnExit(TScheduleSpinEdit* spin, TScheduleSpinEdit* from, int fixed);
    // The row's values into the editors.
    void Fill();
    // An editor's change into the edit; a change the card does not allow shows the row again.
    void Take(const QString& field, const QVariant& value);
    static bool IsYes(const QVariant& value);

    QList<TDay> FDays;
    QList<QPair<QCheckBox*, QString>> FChecks;
    QList<QPair<QSpinBox*, QString>> FSpins;
    QList<QRadioButton*> FSeekStates;
    QScrollArea* FContentScr = nullptr;
    QScrollArea* FDaysScr = nullptr;
    QGroupBox* FSeekGroup = nullptr;
    TScheduleSpinEdit* FDefaultOpenHour = nullptr;
    TScheduleSpinEdit* FDefaultOpenMin = nullptr;
    TScheduleSpinEdit* FDefaultCloseHour = nullptr;
    TScheduleSpinEdit* FDefaultCloseMin = nullptr;
    QCheckBox* FSeekOpenWorkTime = nullptr;
    QCheckBox* FSeekCloseWorkTime = nullptr;
    QCheckBox* FMustOpen = nullptr;
    QPushButton* FSetCheckedDays = nullptr;
    QList<QLabel*> FLabels; // with their translation keys in the "key" property
    bool FFilling = false;
};
