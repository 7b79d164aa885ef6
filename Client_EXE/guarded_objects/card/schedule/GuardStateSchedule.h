#pragma once
// The guard-state schedule of the object card's row: the times at which the object's guard state
// changes (the server acts on them). The operator's additions, changes and removals wait in the
// card's edit until Apply writes them in its one transaction; the server is then told to read
// the schedule anew.

#include "ObjectEditSession.h"
#include "PendingRowsModel.h"

#include "sql/Connection.h"

#include <QDateTime>
#include <QString>

// The guard states of an object (`objects.reacttoeachevent`) and their texts.
enum TGuardState { gsNormal = 0, gsSpecial = 1, gsUnguarded = 2 };
QString GuardStateText(int state);

// The kinds of scheduler rows this part lists: a change of the guard state (written by the
// client) and two kinds the server keeps (listed, never written here).
enum TScheduleType { sitGuardStateChange = 3, sitServerFirst = 4, sitServerLast = 5 };

struct TScheduleRow {
    qint64 Id = 0;
    qint64 Key = 0;
    QDateTime Time;
    int Type = sitGuardStateChange;
    int Status = gsNormal;
    // Only changes of the guard state are the client's to write, change and remove.
    bool Editable() const { return Type == sitGuardStateChange; }
    bool operator==(const TScheduleRow& other) const {
        return Time == other.Time && Type == other.Type && Status == other.Status;
    }
};

// The next change of the guard state after the database's present time: "yyyy.MM.dd hh:mm:ss
// > state", empty when there is none.
QString NextStateChangeText(sql::Connection& db, qint64 objectId);
// The database's present time (the server compares the schedule with it); the workstation's
// when it cannot be read.
QDateTime DatabaseNow(sql::Connection* db);

class TObjectStateFlowPart : public TPendingRowsModel<TScheduleRow>, public IObjectEditPart {
    Q_OBJECT
public:
    enum TColumn { TimeColumn, StatusColumn, ColumnCount };

    explicit TObjectStateFlowPart(QObject* parent = nullptr);

    // The schedule of the row (none for a row not yet written), any pending change dropped.
    void Load(sql::Connection& db, qint64 objectId);
    void Forget();
    bool Loaded() const { return FLoaded; }
    qint64 ObjectId() const { return FObjectId; }

    // The rows as they stand, by time; the holder as a value for a dialog's snapshot.
    const TPendingRows<TScheduleRow>& Rows() const { return FRows; }
    void SetRows(const TPendingRows<TScheduleRow>& rows);
    const TScheduleRow* Row(qint64 key) const { return FRows.Find(key); }
    // A change of the guard state at the time; returns its key.
    qint64 Add(const QDateTime& time, int status);
    // False for a row the client does not write (or none).
    bool Change(qint64 key, const QDateTime& time, int status);
    bool Remove(qint64 key);

    // IObjectEditPart
    bool HasChanges() const override { return FRows.HasChanges(); }
    void Write(sql::Connection& db, qint64 objectId) override;
    void Discard() override;
    void Written() override;
    int RightsCode() const override;
    QString RefusedChange() const override { return QStringLiteral("RefusedObjectGuardState"); }
    std::optional<TObjectPartMark> Mark() const override {
        return TObjectPartMark::StatusSchedule;
    }

signals:
    // Apply wrote the schedule.
    void ScheduleWritten();

private:
    QVariant Cell(const TScheduleRow& row, int column, int role) const override;
    void Show();

    qint64 FObjectId = 0;
    bool FLoaded = false;
};
