#include "DisableEventRunner.h"

#include "ObjectTransaction.h"
#include "Session.h"

#include "sql/Connection.h"

#include <stdexcept>

namespace {

// The object's stored rows as the dialog's keeper: the row is written at once.
class TStoredKeeper : public IDisabledEventKeeper {
public:
    TStoredKeeper(sql::Connection& db, qint64 objectId, const QString& userId)
        : FDb(db), FObjectId(objectId), FUserId(userId) {}

    bool CodeTaken(const QString& code) override {
        return DisabledCodeStored(FDb, FObjectId, code);
    }
    void Post(const TDisabledEvent& row) override {
        RunObjectTransaction(
            FDb, FUserId,
            {.Component = QStringLiteral("MSDisabledEventsQuery"),
             .RollbackFailed =
                 QStringLiteral("[OBJECTS] The disabled event code could not be rolled back: ")},
            [&] {
                // Checked again inside the transaction: another operator may have stored the
                // code since the dialog checked it.
                if (DisabledCodeStored(FDb, FObjectId, row.EventCode))
                    throw EDisabledCodeTaken();
                InsertDisabledEvent(FDb, FObjectId, row);
            });
    }

private:
    sql::Connection& FDb;
    qint64 FObjectId;
    QString FUserId;
};

} // namespace

TDisableEventRunner::TDisableEventRunner(sql::Connection* db, const TSession* session,
                                         IDialogRunner<TEventCodeWithNoteFrm>* dialogs)
    : FDb(db), FSession(session) {
    SetDialogs(dialogs);
}

void TDisableEventRunner::SetDialogs(IDialogRunner<TEventCodeWithNoteFrm>* dialogs) {
    FDialogs = dialogs ? dialogs : &ModalDialogRunner<TEventCodeWithNoteFrm>();
}

bool TDisableEventRunner::ShowDisableEventForm(qint64 objectId, const QString& eventCode,
                                               QWidget* owner) {
    if (!FDb || !FDb->isOpen() || objectId <= 0)
        return false;
    TDisabledEvent row;
    row.EventCode = eventCode;
    // The server compares the time with its own clock.
    row.Time = StationNow(*FDb);
    TStoredKeeper keeper(*FDb, objectId, FSession ? FSession->UserId() : QString());
    return ShowEventCodeWithNote(*FDialogs, row, keeper, FSession ? FSession->Boxes() : nullptr,
                                 owner);
}
