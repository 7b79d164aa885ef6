/*
 * Collects the new operator notes of several events in one list and shows each as a text slide.
 * TAddedNotesWindow creates the window on first use and passes it the connection and the event id;
 * AddEventNotes then reads the notes past the last id remembered for that event, merges them into
 * Rows, sorts and redraws. The reading runs on the window's own cloned connection, opened on
 * demand. Lock covers that connection, Rows and LastNoteId, and ShowNotes expects its caller to
 * hold it.
 */
#include "addedNotesFrm.h"

#include "Language.h"
#include "ProgramLog.h"

#include "ui_addedNotesFrm.h"

#include <QPointer>

#include <algorithm>

namespace {
// The operator notes of one event after the last one listed.
const QString NewNotesSql = QStringLiteral(
    "SELECT e.[clasificator], e.[eventcode], e.[zonenumber], e.[eventname], en.[notetime], "
    "en.[note], en.[UserName], e.[objectName]\n"
    ",e.[receivernr], e.[linenr], e.[objectnr], e.[groupnr], en.[id] AS noteid_\n"
    "FROM nedu.dbo.[events] e\n"
    "JOIN nedu.dbo.[eventsnotes] en ON en.[eventid] = :eventid AND en.[type] = 0 "
    "AND en.[id] > :lastid\n"
    "WHERE e.[id] = :id\n"
    "ORDER BY en.[id]");

// A null value counts as 0 and gives "0", so the object number keeps its four parts.
QString Hex(const QVariant& value) {
    return QString::number(value.toLongLong(), 16).toUpper();
}
} // namespace

TaddedNotesFrm::TaddedNotesFrm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      ui(new Ui::TaddedNotesFrm) {
    ui->setupUi(this);
    connect(ui->okBtn, &QPushButton::clicked, this, &TaddedNotesFrm::okBtnClick);
    connect(ui->clearScreenBtn, &QPushButton::clicked, this,
            &TaddedNotesFrm::clearScreenBtnClick);
}

TaddedNotesFrm::~TaddedNotesFrm() {
    delete ui;
}

// The owner matters only on the call that creates the window. When the owner destroys it, the
// QPointer turns null and the next call makes a new one, with an empty list and no remembered note
// ids.
TaddedNotesFrm* TAddedNotesWindow::ShowEventNotes(QWidget* owner, const QString& eventId,
                                                  sql::Connection* source) {
    if (!Window) {
        Window = new TaddedNotesFrm(owner);
        TranslateForm(Window);
    }
    // Set on each call, but used only when the window has to open its own connection.
    Window->Source = source;
    Window->AddEventNotes(eventId);
    if (!Window->isVisible())
        Window->show();
    return Window;
}

// Called with Lock held. An open connection is kept even if Source has changed since; the source
// is needed only for cloning.
bool TaddedNotesFrm::Connect() {
    if (Own.isOpen())
        return true;
    sql::Connection* source = Source;
    if (!source || !source->isOpen())
        return false;
    try {
        Own = source->clone();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Notes] The notes window could not connect: %1")
                       .arg(QString::fromUtf8(e.what())));
        return false;
    }
    return Own.isOpen();
}

void TaddedNotesFrm::AddEventNotes(const QString& eventId) {
    bool ok = false;
    // Text that is not a number, and ids of zero or less, are dropped before the lock is taken or
    // a connection opened.
    const qint64 id = eventId.toLongLong(&ok);
    if (!ok || id <= 0)
        return;
    QMutexLocker locker(&Lock);
    if (!Connect())
        return;
    sql::ResultSet rs;
    try {
        // An event not seen before starts from 0 and yields all its operator notes. If 40 was the
        // last id listed and notes 41 and 43 exist, both are read and the next call asks for ids
        // above 43.
        rs = Own.queryFirst(NewNotesSql,
                            {{QStringLiteral("eventid"), id},
                             {QStringLiteral("id"), id},
                             {QStringLiteral("lastid"), LastNoteId.value(id, 0)}},
                            {}, QStringLiteral("TempQuery"));
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Notes] The new notes of event %1 could not be read: %2")
                       .arg(id)
                       .arg(QString::fromUtf8(e.what())));
        // LastNoteId has not moved at this point, so the notes missed now are read by the next
        // successful call for this event.
        Own.close(); // connected anew next time
        return;
    }
    for (int r = 0; r < rs.rowCount(); ++r) {
        const auto v = [&](const char* c) { return rs.value(r, QString::fromLatin1(c)); };
        TAddedNote note;
        note.EventCode = QStringList{v("clasificator").toString().trimmed(),
                                     v("eventcode").toString().trimmed(),
                                     v("zonenumber").toString().trimmed()}
                             .join(u' ');
        note.EventName = v("eventname").toString();
        note.NoteTime = sql::ResultSet::toDateTime(v("notetime"));
        note.NoteText = v("note").toString();
        note.UserName = v("UserName").toString();
        note.ObjectName = v("objectName").toString();
        note.ObjectNumber = QStringList{Hex(v("receivernr")), Hex(v("linenr")), Hex(v("objectnr")),
                                        Hex(v("groupnr"))}
                                .join(u'-');
        note.NoteId = v("noteid_").toLongLong();
        // Advanced together with Rows; leaving it behind would list the same note again on the
        // next call.
        LastNoteId[id] = std::max(LastNoteId.value(id, 0), note.NoteId);
        Rows << note;
    }
    if (rs.rowCount() == 0)
        return;
    // Rows mixes notes of different events, so the whole list is sorted, not just the new part.
    // Notes with the same time are ordered by id: of 41 and 43, 43 stands on top.
    std::stable_sort(Rows.begin(), Rows.end(), [](const TAddedNote& a, const TAddedNote& b) {
        return a.NoteTime != b.NoteTime ? a.NoteTime > b.NoteTime : a.NoteId > b.NoteId;
    });
    ShowNotes();
}

// LastNoteId is kept on purpose of the query: cleared notes do not come back, and only later ones
// are listed.
void TaddedNotesFrm::clearScreenBtnClick() {
    QMutexLocker locker(&Lock);
    Rows.clear();
    ShowNotes();
}

QList<TAddedNote> TaddedNotesFrm::Notes() const {
    QMutexLocker locker(&Lock);
    return Rows;
}

int TaddedNotesFrm::NoteCount() const {
    QMutexLocker locker(&Lock);
    return int(Rows.size());
}

QString TaddedNotesFrm::SlideText(int row) const {
    const QListWidgetItem* item = ui->newNotesGrd->item(row);
    return item ? item->text() : QString();
}

// Lock is not recursive, so nothing called from here may use Notes() or NoteCount(), which would
// wait for it forever.
void TaddedNotesFrm::ShowNotes() {
    // The list is rebuilt whole, without painting in between.
    ui->newNotesGrd->setUpdatesEnabled(false);
    ui->newNotesGrd->clear();
    const QString user = Tr(QStringLiteral("username")) + QStringLiteral(": ");
    const QString text = Tr(QStringLiteral("note")) + QStringLiteral(": ");
    const QString object = Tr(QStringLiteral("object")) + QStringLiteral(": ");
    for (const TAddedNote& n : std::as_const(Rows)) {
        const QString slide = n.NoteTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                              QStringLiteral("   ") + n.EventCode + QStringLiteral("  ") +
                              n.EventName + u'\n' + user + n.UserName + u'\n' + text +
                              n.NoteText + u'\n' + object + n.ObjectName +
                              QStringLiteral("  ") + n.ObjectNumber;
        // Constructing the item with the list as parent appends it and makes the list its owner;
        // clear() above deletes the items of the previous build.
        auto* item = new QListWidgetItem(slide, ui->newNotesGrd);
        item->setSizeHint(QSize(0, SlideHeight));
    }
    ui->newNotesGrd->setUpdatesEnabled(true);
}
