#pragma once
// The temporary special guard state: the operator picks how long (12 hours, 1, 3, 5 or 7 days),
// confirms, and two changes of the object's guard state are written at once in a short
// transaction of their own: special now, normal when the time is up. The server is then told
// to read the object's schedule anew.

#include "DialogRunner.h"
#include "SpecialStateDialog.h"

#include <QDateTime>
#include <QDialog>

class IObjectServer;
class QLabel;
class QPushButton;
class TSession;
namespace sql {
class Connection;
}

// What setting the special state needs: the connection whose settings the short write's own
// connection copies, the server told of the change, and the operator (his rights, his name in
// the audit, his message boxes).
struct TSpecialStateServices {
    sql::Connection* Db = nullptr;
    IObjectServer* Server = nullptr;
    const TSession* Operator = nullptr;
};

// Writes the two changes for the object: special from `now`, normal from `now` plus the hours,
// in one transaction on a connection of its own; then the confirmed notice. Throws when the
// write fails (nothing is written then, and nothing is sent).
void SetTemporarySpecialState(const TSpecialStateServices& services, qint64 objectId,
                              const QDateTime& now, int hours);

class TsetSpecialStateFrm : public QDialog {
    Q_OBJECT
public:
    TsetSpecialStateFrm(const TSpecialStateServices& services, qint64 objectId,
                        QWidget* parent = nullptr);

    // One of the five duration buttons: asks, then sets the state; No keeps the dialog open.
    void DurationClick(QPushButton* button);
    QPushButton* Button(int hours) const;
    QPushButton* CancelButton() const { return FCancel; }
    QLabel* DetailLabel() const { return FDetail; }
    // The question the duration's button asks.
    static QString Question(int hours);

private:
    TSpecialStateServices FServices;
    qint64 FObjectId;
    QLabel* FDetail;
    QList<QPushButton*> FDurations;
    QPushButton* FCancel;
};

// Runs the dialog for the object; True unless it ended with Cancel.
bool ShowSetSpecialState(IDialogRunner<TsetSpecialStateFrm>& runner,
                         const TSpecialStateServices& services, qint64 objectId, QWidget* owner);

// The dialog as the event desk opens it.
class TSpecialStateRunner : public ISpecialStateDialog {
public:
    explicit TSpecialStateRunner(const TSpecialStateServices& services,
                                 IDialogRunner<TsetSpecialStateFrm>* dialogs = nullptr)
        : FServices(services),
          FDialogs(dialogs ? dialogs : &ModalDialogRunner<TsetSpecialStateFrm>()) {}
    bool ShowSetSpecialState(QWidget* owner, qint64 objectId) override {
        return ::ShowSetSpecialState(*FDialogs, FServices, objectId, owner);
    }
    const TSpecialStateServices& Services() const { return FServices; }
    IDialogRunner<TsetSpecialStateFrm>* Dialogs() const { return FDialogs; }

private:
    TSpecialStateServices FServices;
    IDialogRunner<TsetSpecialStateFrm>* FDialogs;
};
