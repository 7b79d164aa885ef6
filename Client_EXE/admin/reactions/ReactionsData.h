#pragma once
// The station's reactions: how an event is handled (priority, alarm sound, row colours in the
// event lists, whether it counts as an alarm), read and written on one connection.

#include "Helpers.h"
#include "WindowsColors.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace sql {
class Connection;
}

// One row of "reactions".
struct TReaction {
    qint64 Id = 0; // 0: not written yet
    QString Name;
    int Priority = 1;
    QString Sound;                     // a file name of the Sounds folder
    int Type = 0;                      // an index of ReactionTypeNames
    qint64 Color = 0;                  // text colour, a Windows colour value
    qint64 BackgroundColor = 0xFFFFFF; // background colour, a Windows colour value
    QString IsAlarm = QStringLiteral("No");
};

// The type's name from ReactionTypeNames (shown untranslated); a stored type outside the list
// shows as its number.
QString ReactionTypeName(int type);

// The .wav files of the folder (any case of the extension), in the order the file system lists
// them; names only.
QStringList SoundFileNames(const QString& soundsDir);
// The index of the name in the list, compared without regard to case (stations copied from
// Windows need not keep the case of the files); -1 when it is not there.
int SoundIndex(const QStringList& files, const QString& sound);

// The reactions table on a connection. Every call may throw sql::Error.
class TReactionsTable {
public:
    explicit TReactionsTable(sql::Connection& db) : FDb(db) {}

    // Every reaction, by id.
    QList<TReaction> List() const;
    // The reaction of the id; false when it is gone.
    bool Read(qint64 id, TReaction& reaction) const;
    // Inserts a new reaction (its id is set) or updates the stored one, in one transaction.
    void Save(TReaction& reaction);
    // The event descriptions that use the reaction, as the operator names them ("object: name"
    // or "template: name"), at most 21.
    QStringList Users(qint64 id) const;
    // Deletes the reaction unless a description uses it; false when one does (nothing deleted).
    bool Delete(qint64 id);

private:
    sql::Connection& FDb;
};
