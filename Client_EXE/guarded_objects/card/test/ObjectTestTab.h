#pragma once

#include "ObjectCardTab.h"

#include <QSpinBox>

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QScrollArea;
class QTimeEdit;

// A spin edit that takes any number the operator types and, when he leaves it, puts a number
// beyond its range back to the nearest end (6000 of at most 5400 becomes 5400), instead of
// refusing the keystroke that went beyond.
class TClampSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TClampSpinBox(QWidget* parent = nullptr);
    void SetRange(int minimum, int maximum);
    // A typed number beyond the range is put to the nearest end; any other text is left.
    void Clamp();
    QLineEdit* Editor() const { return lineEdit(); }

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

// The test page of the object card: whether and how the server expects the object's periodic
// tests (at fixed times of day, at a fixed interval, or not at all). Its values are columns of
// the object's row; every change marks the row's information for the server to read anew.
class TObjectTestTab : public TObjectCardTab {
    Q_OBJECT
public:
    explicit TObjectTestTab(IObjectCard& card, QWidget* parent = nullptr);

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;
    void AnyPageChanged() override;
    bool OfferWheel(QWheelEvent* wheel) override;

    // A test type's button clicked (its tag is the type: 0 synchronous, 1 asynchronous,
    // 2 not tracked).
    void TestTypeClick(int tag);

private:
    void Translate();
    void Fill();
    // The operator changed a test setting: the edit starts and the value waits in it.
    // False (and the shown value put back) when the card cannot be edited now.
    bool Change(const QString& field, const QVariant& value);
    void EnableGroups(int tag);
    QRadioButton* TypeButton(int tag) const;

    QRadioButton* FSynchronous;
    QRadioButton* FAsynchronous;
    QRadioButton* FNotTracked;
    QGroupBox* FTypeGroup;
    QGroupBox* FSynchronousGroup;
    QGroupBox* FAsynchronousGroup;
    QScrollArea* FScroll;
    QTimeEdit* FFirstTest;
    TClampSpinBox* FTimesPerDay;
    TClampSpinBox* FTolerance;
    TClampSpinBox* FDays;
    QTimeEdit* FTimeBetween;
    QCheckBox* FOtherEvents;
    QLabel* FFirstTestLabel;
    QLabel* FTimesPerDayLabel;
    QLabel* FToleranceLabel;
    QLabel* FMinutesLabel;
    QLabel* FDaysLabel;
    QLabel* FTimeBetweenLabel;
};
