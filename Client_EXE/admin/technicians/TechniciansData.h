#pragma once
// The technicians and the objects each may see, as the technicians dialog keeps them while the
// operator works: read once, changed in memory, written in one transaction.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace sql {
class Connection;
}

// Date and time as the technician tables hold them: the workstation's local time as text, which
// compares as the moments do.
QString TechnicianDateText(const QDateTime& moment);
QDateTime TechnicianDate(const QVariant& text);

// One object a technician may see: a number (receiver and line may be "_", any one character,
// or empty, any), permanently or from From to Until.
struct TTechnicianGrant {
    QVariant Id; // null: not stored yet
    QString Receiver;
    QString Line;
    QVariant ObjectId; // null: the row names no object
    bool Limited = false;
    QDateTime From;
    QDateTime Until;

    // "R-L-ID" with the id in hexadecimal, "_" and a missing part shown as "?"; empty for a row
    // that names no object.
    QString NumberText() const;
    // The same receiver, line and object id ("_", "?" and a missing part alike).
    bool SameObject(const TTechnicianGrant& other) const;
    // Visible for a time that has passed.
    bool ExpiredAt(const QDateTime& now) const { return Limited && Until.isValid() && Until < now; }
};

struct TTechnician {
    QVariant Id; // null: not stored yet
    QString Name;
    QString Username;
    QString Password; // as typed; stored as its Base64 text
    bool Active = false;
    bool Active2 = false;
    QDateTime ActiveUntil;
    QList<TTechnicianGrant> Grants;
    QList<QVariant> RemovedGrants; // stored grants taken away
};

class TTechniciansData {
public:
    // Reads every technician with his grants. sql::Error passes.
    void Load(sql::Connection& db);
    QList<TTechnician>& Technicians() { return FTechnicians; }
    const QList<TTechnician>& Technicians() const { return FTechnicians; }
    // A new technician at the end: not active, active until now.
    int Append(const QDateTime& now);
    void Remove(int row);
    // The key of the first failed check of the technician (empty: none) and the field
    // ("webLogin" or "Password").
    QString Check(int row, QString* field = nullptr) const;
    // Takes away the technician's grants whose time has passed; how many.
    int RemoveExpired(int row, const QDateTime& now);
    // Writes every change in one transaction (rolled back on failure; sql::Error passes).
    void Write(sql::Connection& db);
    bool HasChanges() const { return FChanged; }
    void MarkChanged() { FChanged = true; }

private:
    QList<TTechnician> FTechnicians;
    QList<QVariant> FRemoved; // stored technicians deleted
    bool FChanged = false;
};
