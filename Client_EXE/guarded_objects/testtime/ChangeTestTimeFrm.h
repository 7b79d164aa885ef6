#pragma once
// The test-time dialog of a late test event: it shows the event that came late and lets the
// operator move the object's first test of the day to the time this test came.

#include "TestTimeDialog.h"

#include <QDialog>
#include <QPointer>

namespace Ui {
class TChangeTestTimeFrm;
}
namespace sql {
class Connection;
}
class IObjectServer;
class TSession;

// What moving the test time needs: the connection the object's row is written on, the server
// told of the change, and the operator told of a failure. Without a connection and a server
// the dialog offers only to keep the time.
struct TTestTimeServices {
    sql::Connection* Db = nullptr;
    IObjectServer* Server = nullptr;
    const TSession* Operator = nullptr;
};

class TChangeTestTimeFrm : public QDialog {
    Q_OBJECT
public:
    explicit TChangeTestTimeFrm(QWidget* parent = nullptr);
    ~TChangeTestTimeFrm() override;

    void SetServices(const TTestTimeServices& services) { FServices = services; }
    // The late event as the desk describes it (object, code, name, time received).
    void ShowEvent(const QString& eventText);
    // The event's object and the time of day it came, read from its row.
    void ShowEvent(const QString& eventId, const QString& eventText);
    QString EventText() const;
    // The object whose test time the change button moves (0: none known) and to what.
    qint64 ObjectId() const { return FObjectId; }
    QString ReceivedTime() const { return FReceivedTime; }

    // The object's first test of the day becomes the time this test came, at once; the server
    // is told to read the object's test settings anew.
    void ChangeTimeBtnClick();

private:
    Ui::TChangeTestTimeFrm* ui;
    TTestTimeServices FServices;
    qint64 FObjectId = 0;
    QString FReceivedTime;
};

// Shows the dialog modally for the event: the one made ahead of use when given (it stays),
// else one made for this showing. The caller acts the same whatever the operator chose, so the
// result is always false.
bool ShowChangeTestTime(const QString& eventId, const QString& eventText,
                        TChangeTestTimeFrm* madeAhead = nullptr,
                        const TTestTimeServices& services = {});

// The dialog as the event desk opens it. The desk silences the alarm once it closes, whichever
// button was pressed.
class TChangeTestTimeRunner : public ITestTimeDialog {
public:
    explicit TChangeTestTimeRunner(const TTestTimeServices& services = {})
        : FServices(services) {}
    ~TChangeTestTimeRunner() override { delete FDialog; }
    TChangeTestTimeRunner(const TChangeTestTimeRunner&) = delete;
    TChangeTestTimeRunner& operator=(const TChangeTestTimeRunner&) = delete;

    // The instance for the owner's window, made ahead of use and kept for every showing (until
    // the window frees it).
    void MakeDialog(QWidget* owner) { FDialog = new TChangeTestTimeFrm(owner); }
    TChangeTestTimeFrm* Dialog() const { return FDialog; }

    void ShowChangeTestTime(const QString& eventId, const QString& eventText) override {
        ::ShowChangeTestTime(eventId, eventText, FDialog, FServices);
    }

private:
    TTestTimeServices FServices;
    QPointer<TChangeTestTimeFrm> FDialog;
};
