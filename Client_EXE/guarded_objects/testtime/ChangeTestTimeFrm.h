#pragma once
// The test-time dialog of a late test event: it shows the event that came late.

#include "TestTimeDialog.h"

#include <QDialog>

namespace Ui {
class TChangeTestTimeFrm;
}

class TChangeTestTimeFrm : public QDialog {
    Q_OBJECT
public:
    explicit TChangeTestTimeFrm(QWidget* parent = nullptr);
    ~TChangeTestTimeFrm() override;

    // The late event as the desk describes it (object, code, name, time received).
    void ShowEvent(const QString& eventText);
    QString EventText() const;

private:
    Ui::TChangeTestTimeFrm* ui;
};

inline TChangeTestTimeFrm* ChangeTestTimeFrm = nullptr;

// Shows the dialog modally for the event; the caller acts the same whatever the operator
// chose, so the result is always false.
bool ShowChangeTestTime(const QString& eventId, const QString& eventText);

// The dialog as the event desk opens it.
class TChangeTestTimeRunner : public ITestTimeDialog {
public:
    void ShowChangeTestTime(const QString& eventId, const QString& eventText) override {
        ::ShowChangeTestTime(eventId, eventText);
    }
};
