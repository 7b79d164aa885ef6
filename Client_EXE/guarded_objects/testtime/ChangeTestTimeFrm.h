#pragma once
// The test-time dialog of a late test event: it shows the event that came late.

#include "TestTimeDialog.h"

#include <QDialog>
#include <QPointer>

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

// Shows the dialog modally for the event: the one made ahead of use when given (it stays),
// else one made for this showing. The caller acts the same whatever the operator chose, so the
// result is always false.
bool ShowChangeTestTime(const QString& eventId, const QString& eventText,
                        TChangeTestTimeFrm* madeAhead = nullptr);

// The dialog as the event desk opens it.
class TChangeTestTimeRunner : public ITestTimeDialog {
public:
    TChangeTestTimeRunner() = default;
    ~TChangeTestTimeRunner() override { delete FDialog; }
    TChangeTestTimeRunner(const TChangeTestTimeRunner&) = delete;
    TChangeTestTimeRunner& operator=(const TChangeTestTimeRunner&) = delete;

    // The instance for the owner's window, made ahead of use and kept for every showing (until
    // the window frees it).
    void MakeDialog(QWidget* owner) { FDialog = new TChangeTestTimeFrm(owner); }
    TChangeTestTimeFrm* Dialog() const { return FDialog; }

    void ShowChangeTestTime(const QString& eventId, const QString& eventText) override {
        ::ShowChangeTestTime(eventId, eventText, FDialog);
    }

private:
    QPointer<TChangeTestTimeFrm> FDialog;
};
