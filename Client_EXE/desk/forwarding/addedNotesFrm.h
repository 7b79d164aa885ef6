#pragma once
// The notes other operators wrote on events this operator holds, newest first, in a window
// that stays on top. Made by the first such note and kept; closing only hides it.

#include "sql/Connection.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QWidget>

namespace Ui {
class TaddedNotesFrm;
}

// One listed note.
struct TAddedNote {
    QString EventCode;    // classifier, code and zone
    QString EventName;
    QDateTime NoteTime;
    QString NoteText;
    QString UserName;
    QString ObjectName;
    QString ObjectNumber; // receiver-line-object-subgroup in hexadecimal
    qint64 NoteId = 0;
};

class TaddedNotesFrm : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlideHeight = 66;

    explicit TaddedNotesFrm(QWidget* parent = nullptr);
    ~TaddedNotesFrm() override;

    // The connection whose parameters the window's own connection copies (none: nothing is
    // read).
    sql::Connection* Source = nullptr;

    // Appends the operator notes of the event not listed yet: each event remembers the last
    // note it listed, so neither the workstation's clock nor another event's load hides a note.
    void AddEventNotes(const QString& eventId);
    void clearScreenBtnClick();
    void okBtnClick() { hide(); }

    // The listed notes, newest first.
    QList<TAddedNote> Notes() const;
    int NoteCount() const;
    QString SlideText(int row) const;

private:
    bool Connect();
    void ShowNotes();

    Ui::TaddedNotesFrm* ui;
    sql::Connection Own;
    mutable QMutex Lock;
    QList<TAddedNote> Rows; // newest first
    QHash<qint64, qint64> LastNoteId;
};

// The desk's one added-notes window, kept by its forwarding.
class TAddedNotesWindow {
public:
    // "EventNoteAdded_" for this operator: the window made when needed, the event's new notes
    // added (read on a copy of source's connection) and the window shown.
    TaddedNotesFrm* ShowEventNotes(QWidget* owner, const QString& eventId, sql::Connection* source);
    // The window once made, until its owner takes it away.
    TaddedNotesFrm* Instance() const { return Window.data(); }

private:
    QPointer<TaddedNotesFrm> Window;
};
