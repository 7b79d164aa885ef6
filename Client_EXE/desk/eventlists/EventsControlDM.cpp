/*
 * Keeps the new, active and archive event lists in step with the database, along with the driver
 * marks and the object colours. A refresh either goes as a request to the list's TCheckRefresh or
 * runs at once in its DirectRefresh method, which closes the list when nobody is logged in and
 * otherwise has it read, shown and announced by ListRefreshed. Fetch() reads in place; the active
 * list can go through FActiveReader instead, and its rows then arrive in ActiveReadFinished(). The
 * kinds 0, 1 and 2 stand for new, active and archive, in the signals as well as in List() and
 * Fetch().
 */
#include "EventsControlDM.h"

#include "EventListQueries.h"
#include "ListReader.h"
#include "Globals.h"
#include "Language.h"
#include "Options.h"
#include "Session.h"

#include "crash.h"
#include "sql/Connection.h"
#include "ProgramLog.h"

#include <QElapsedTimer>

namespace {
// Indexed by the list's kind, so the order must stay new, active, archive. The names go with each
// statement and into the failure reports.
const char* const ComponentNames[] = {"MSNewEventsQuery", "MSActiveEventsQuery",
                                      "MSArchiveEventsQuery"};
} // namespace

// Form state and options missing from the context are replaced by objects owned here, so FForm and
// FOptions are set either way. Members are initialised in the order of their declaration, so
// FOwnForm and FOwnOptions must be declared before the pointers taken from them. FActiveReader
// stays null unless the context asks for reading aside, and that null is what selects the reading
// in place.
TEventsControlDM::TEventsControlDM(const TEventListsContext& context, QObject* parent)
    : QObject(parent), NewEvents(new TEventListModel(this)),
      ActiveEvents(new TEventListModel(this)), ArchiveEvents(new TEventListModel(this)),
      NewEventsRefresh(new TCheckRefresh(0, this)), ActiveEventsRefresh(new TCheckRefresh(1, this)),
      ArchiveEventsRefresh(new TCheckRefresh(2, this)), FConnection(context.Connection),
      FModule(context.Module),
      FOwnForm(context.Form ? nullptr : std::make_unique<TDeskFormState>()),
      FForm(context.Form ? context.Form : FOwnForm.get()),
      FOwnOptions(context.Options ? nullptr : std::make_unique<TOptions>()),
      FOptions(context.Options ? context.Options : FOwnOptions.get()), FClock(context.Clock),
      FActiveReader(context.ReadActiveAside ? new TListReader(this) : nullptr) {
    setObjectName(QStringLiteral("EventsControlDM"));
    // ThrottledRefresh only leads to another request to the throttle; the reading itself hangs on
    // DirectRefresh. The same holds for the other two lists.
    connect(NewEventsRefresh, &TCheckRefresh::ThrottledRefresh, this,
            [this] { RefreshNewEvents(true); });
    connect(NewEventsRefresh, &TCheckRefresh::DirectRefresh, this,
            &TEventsControlDM::DirectRefreshNew);
    connect(ActiveEventsRefresh, &TCheckRefresh::ThrottledRefresh, this,
            [this] { RefreshActiveEvents(true); });
    connect(ActiveEventsRefresh, &TCheckRefresh::DirectRefresh, this,
            &TEventsControlDM::DirectRefreshActive);
    connect(ArchiveEventsRefresh, &TCheckRefresh::ThrottledRefresh, this,
            [this] { RefreshArchiveEvents(true); });
    connect(ArchiveEventsRefresh, &TCheckRefresh::DirectRefresh, this,
            &TEventsControlDM::DirectRefreshArchive);
    if (FActiveReader)
        connect(FActiveReader, &TListReader::Finished, this,
                &TEventsControlDM::ActiveReadFinished);
    // TickMs() reads this timer when the context brings no clock, and elapsed() has no defined
    // value before start().
    Monotonic.start();
    InitSounds();
}

TEventsControlDM::~TEventsControlDM() {
    // The archive sounds stop before their queue goes.
    if (SoundThread)
        SoundThread->Stop();
}

// Without a session object the operator counts as logged out, and the lists close at their next
// direct refresh.
bool TEventsControlDM::LoggedIn() const {
    const IEventListSession* session = Operator.Get();
    return session && session->LoggedIn();
}

QString TEventsControlDM::CurrentUserId() const {
    const IEventListSession* session = Operator.Get();
    return session ? session->CurrentUserId() : QStringLiteral("0");
}

QString TEventsControlDM::UserName() const {
    const IEventListSession* session = Operator.Get();
    return session ? session->UserName() : QString();
}

int TEventsControlDM::UserType() const {
    const IEventListSession* session = Operator.Get();
    return session ? session->UserType() : -1;
}

QDateTime TEventsControlDM::ArchiveStart() const {
    const IEventListSession* session = Operator.Get();
    const QDateTime start = session ? session->ArchiveStart() : QDateTime();
    // No start yet: every listed archive event counts.
    return start.isValid() ? start : QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

// Only differences between two ticks mean anything, since the zero point depends on which clock
// answers.
qint64 TEventsControlDM::TickMs() const {
    return FClock ? FClock->TickMs() : Monotonic.elapsed();
}

QList<qint64> TEventsControlDM::KeptLocks() const {
    const IForwardLocks* locks = ForwardLocks.Get();
    return locks ? locks->KeptLocks() : QList<qint64>();
}

void TEventsControlDM::SetThrottleInterval(int ms) {
    for (TCheckRefresh* r : {NewEventsRefresh, ActiveEventsRefresh, ArchiveEventsRefresh})
        r->SetInterval(ms);
    // The gap is shorter than the interval, so a tick that comes a full interval after the last
    // reading is not put off again: 1000 ms gives 750 ms. Multiplying first matters, as 3 / 4
    // alone is 0 in whole numbers.
    ArchiveMinGapMs = ms * 3 / 4;
}

void TEventsControlDM::RefreshList(TEventList list, bool throttled) {
    switch (list) {
    case TEventList::New:
        RefreshNewEvents(throttled);
        break;
    case TEventList::Active:
        RefreshActiveEvents(throttled);
        break;
    case TEventList::Archive:
        RefreshArchiveEvents(throttled);
        break;
    }
}

void TEventsControlDM::RefreshNewEvents(bool throttled) {
    if (throttled)
        NewEventsRefresh->Request();
    else
        DirectRefreshNew();
}

void TEventsControlDM::RefreshActiveEvents(bool throttled) {
    if (throttled)
        ActiveEventsRefresh->Request();
    else
        DirectRefreshActive();
}

// Even the unthrottled way may not read at once, because DirectRefreshArchive() keeps a minimum
// gap between two readings.
void TEventsControlDM::RefreshArchiveEvents(bool throttled) {
    if (throttled)
        ArchiveEventsRefresh->Request();
    else
        DirectRefreshArchive();
}

// With the connection closed nothing is requested, which spares three failure reports, one for
// each list.
void TEventsControlDM::RefreshAllEvents() {
    sql::Connection* connection = MainConnection();
    if (!connection || !connection->isOpen())
        return;
    RefreshArchiveEvents(true);
    RefreshActiveEvents(true);
    RefreshNewEvents(true);
}

// Returns true once the rows are shown. A missing connection is thrown as an error too, so that it
// takes the same way to the report as a failed statement. If reading fails, Show() isn't reached
// and the list keeps its former rows.
bool TEventsControlDM::Fetch(TEventListModel* list, int kind) {
    const QString component = QLatin1String(ComponentNames[kind]);
    try {
        sql::Connection* connection = MainConnection();
        if (!connection || !connection->isOpen())
            throw sql::Error(QStringLiteral("the main database connection is not open"));
        sql::Params params = ListParams();
        sql::ResultSet rows;
        if (kind == 2) {
            params.insert(QStringLiteral("addedtime"), ArchiveStart());
            QList<sql::ResultSet> sets = connection->runScript(
                QLatin1String(EventListQueries::ArchiveScript), params, {}, component);
            // The archive statement is a script that can give several result sets; the list is the
            // last of them. Without any set the list is filled from an empty result.
            if (!sets.isEmpty())
                rows = sets.takeLast();
        } else {
            const char* text =
                kind == 0 ? EventListQueries::NewEvents : EventListQueries::ActiveEvents;
            rows = connection->queryFirst(QLatin1String(text), params, {}, component);
        }
        Show(list, kind, std::move(rows));
        return true;
    } catch (const std::exception& e) {
        ReportFailure(component, QString::fromUtf8(e.what()));
        return false;
    }
}

// Text that is no number turns into user 0, the same as when nobody is logged in.
QVariantMap TEventsControlDM::ListParams() const {
    return {{QStringLiteral("user"), CurrentUserId().toLongLong()}};
}

void TEventsControlDM::Show(TEventListModel* list, int kind, sql::ResultSet rows) {
    // Has to be asked before the rows are replaced, while the list still shows its former state.
    // Captions and ListOpened belong to the opening alone; a later refresh changes just the rows.
    const bool opening = !list->IsOpen();
    list->ReplaceRows(std::move(rows));
    if (opening) {
        QHash<QString, QString> captions;
        // Fields ending in "_" are the list's own data and are never shown.
        for (const QString& field : list->Fields())
            if (!field.endsWith(QLatin1Char('_')))
                captions.insert(field, Tr(field));
        // Captions are set before ListOpened goes out, so whoever lays out the columns on that
        // signal finds them in place.
        list->SetCaptions(captions);
        emit ListOpened(kind);
    }
}

void TEventsControlDM::ReportFailure(const QString& where, const QString& message) {
    const QString text = QStringLiteral("TEventsControlDM: %1 failed: %2").arg(where, message);
    ProgramLog(text);
    crash::reportHandled(QStringLiteral("EOrvexRefresh"), text);
}

// The number is the EvCount_ value of the first row, not the number of rows listed; an empty list
// gives "0".
QString TEventsControlDM::PendingText() const {
    const QVariant count = NewEvents->Value(0, QStringLiteral("EvCount_"));
    return Tr(QStringLiteral("PendingEvents")) + QStringLiteral(": ") +
           (NewEvents->RowCount() > 0 ? count.toString() : QStringLiteral("0"));
}

// Reads the new list at once. The current event and the top priority are noted first, because
// Fetch() replaces the rows they come from. The id "-1" means there was no row to return to.
void TEventsControlDM::DirectRefreshNew() {
    if (NewEvents->RowCount() > 0) {
        SelectedNewEventId = NewEvents->CurrentId();
        TopNewPriority = NewEvents->Value(0, QStringLiteral("priority_")).toInt();
    } else {
        SelectedNewEventId = QStringLiteral("-1");
    }
    if (!LoggedIn()) {
        if (NewEvents->IsOpen())
            NewEvents->Close();
        return;
    }
    // The reading that opens the list makes no sound decision, since there are no earlier rows to
    // compare with; it starts with the second one.
    const bool wasOpen = NewEvents->IsOpen();
    if (!Fetch(NewEvents, 0))
        return;
    AfterNewRefresh();
    if (wasOpen)
        NewListSoundDecision();
}

// The former event is made current again before ListRefreshed, so receivers of the signal find the
// selection already restored.
void TEventsControlDM::AfterNewRefresh() {
    ProgramLog(QStringLiteral("New events query refresh."));
    if (SelectedNewEventId != QLatin1String("-1"))
        NewEvents->LocateId(SelectedNewEventId);
    PendingCount = NewEvents->RowCount();
    emit PendingEventsText(PendingText());
    emit ListRefreshed(0);
}

void TEventsControlDM::DirectRefreshActive() {
    if (!LoggedIn()) {
        // Drops the repeat that was asked for during a running read, so it isn't carried over into
        // the next session.
        FActiveAgain = false;
        if (ActiveEvents->IsOpen())
            ActiveEvents->Close();
        return;
    }
    // The read aside only starts here and this method returns before any rows are there;
    // ActiveReadFinished() does what follows Fetch() below.
    if (FActiveReader) {
        ReadActiveAside();
        return;
    }
    if (!Fetch(ActiveEvents, 1))
        return;
    AfterActiveRefresh();
}

void TEventsControlDM::AfterActiveRefresh() {
    ProgramLog(QStringLiteral("Active events query refresh."));
    // Marks are pruned before the signal, so what is painted in answer to it uses marks that fit
    // the new rows.
    PruneDriverActionMarks();
    emit ListRefreshed(1);
}

// One read runs at a time. Requests made meanwhile only set FActiveAgain, so five of them lead to
// one further read, which starts after the last of them and sees what they were about.
void TEventsControlDM::ReadActiveAside() {
    if (FActiveReader->Busy()) {
        FActiveAgain = true;
        return;
    }
    const QString component = QLatin1String(ComponentNames[1]);
    sql::Connection* connection = MainConnection();
    if (!connection || !connection->isOpen()) {
        ReportFailure(component, QStringLiteral("the main database connection is not open"));
        return;
    }
    // The reader gets the connection's settings and not the connection itself, which stays with
    // this object.
    FActiveReader->Read(connection->settings(), QLatin1String(EventListQueries::ActiveEvents),
                        ListParams(), component);
}

void TEventsControlDM::ActiveReadFinished() {
    QString error;
    sql::ResultSet rows = FActiveReader->TakeRows(&error);
    // Taken and cleared in one step before the log-in test, so a session that has ended leaves no
    // repeat behind and a request made during the work below can set the flag afresh.
    const bool again = std::exchange(FActiveAgain, false);
    // Logged out meanwhile: the list was closed and stays so.
    if (!LoggedIn())
        return;
    if (!error.isEmpty()) {
        ReportFailure(QLatin1String(ComponentNames[1]), error);
    } else {
        Show(ActiveEvents, 1, std::move(rows));
        AfterActiveRefresh();
    }
    // The repeat also follows a failed read. It comes last, after the rows of this read have been
    // shown and announced.
    if (again)
        DirectRefreshActive();
}

void TEventsControlDM::DirectRefreshArchive() {
    const qint64 now = TickMs();
    // With a gap of 750 ms and the last reading at tick 10000, a call at 10500 is deferred and one
    // at 10750 goes through. A clock that has jumped back gives a negative difference and doesn't
    // hold the reading up.
    if (ArchiveRefreshedOnce && now - LastArchiveRefreshTick >= 0 &&
        now - LastArchiveRefreshTick < ArchiveMinGapMs) {
        // Too soon after the last one: served by the throttle's next tick, never dropped.
        ArchiveEventsRefresh->Defer();
        return;
    }
    ArchiveRefreshedOnce = true;
    // Noted before the reading, so a failed attempt counts for the gap as well and is not repeated
    // at once.
    LastArchiveRefreshTick = now;
    if (!LoggedIn()) {
        if (ArchiveEvents->IsOpen())
            ArchiveEvents->Close();
        SelectedArchiveEventId.clear();
        // The next session's first list again only marks where its sounds begin.
        LastArchiveSoundId = -1;
        return;
    }
    const bool ok = Fetch(ArchiveEvents, 2);
    // Taken after the reading, also when it failed, so that the id always names the list's current
    // row.
    SelectedArchiveEventId = ArchiveEvents->CurrentId();
    if (!ok)
        return;
    ProgramLog(QStringLiteral("Archive events query refresh."));
    QueueArchiveSounds();
    emit ListRefreshed(2);
}

// Keeps one mark per event, packed into an int: the low byte is the severity, the next one the
// icon. Icon 2 with severity 5 is stored as 0x0205. A new mark replaces one of equal or lower
// severity, and 0xFF counts as -1, so it doesn't replace a stored 0. For an event taken by others
// no mark is kept.
void TEventsControlDM::MarkDriverAction(const QString& eventId, int iconIndex, int severity) {
    if (OthersTakenEvents.contains(eventId)) {
        DriverActionMarks.remove(eventId);
    } else {
        const auto stored = DriverActionMarks.constFind(eventId);
        // Severities compare as signed bytes.
        if (stored == DriverActionMarks.constEnd() ||
            qint8(severity & 0xFF) >= qint8(stored.value() & 0xFF))
            DriverActionMarks.insert(eventId, (severity & 0xFF) | ((iconIndex & 0xFF) << 8));
    }
    // Refreshed without the throttle, so the mark shows as soon as the active list has been read.
    RefreshActiveEvents(false);
}

void TEventsControlDM::ClearDriverActionMark(const QString& eventId) {
    DriverActionMarks.remove(eventId);
    RefreshActiveEvents(false);
}

// Unpacks what MarkDriverAction() stored: 0x0205 gives severity 5 and icon 2, 0x02FF severity -1
// and icon 2. Without a mark both outputs stay untouched, so the caller must look at the result
// first.
bool TEventsControlDM::GetDriverActionMark(const QString& eventId, int& iconIndex,
                                           int& severity) const {
    const auto mark = DriverActionMarks.constFind(eventId);
    if (mark == DriverActionMarks.constEnd())
        return false;
    severity = qint8(mark.value() & 0xFF);
    iconIndex = (mark.value() >> 8) & 0xFF;
    return true;
}

// Rebuilds OthersTakenEvents from the active rows and drops marks that no longer apply: those of
// events taken elsewhere and those of events no longer listed. The event open in this card has the
// taken status too, but is left out by its id and keeps its mark.
void TEventsControlDM::PruneDriverActionMarks() {
    const QString open = CardEventId;
    OthersTakenEvents.clear();
    QSet<QString> listed;
    const int status = ActiveEvents->FieldIndex(QStringLiteral("status_"));
    for (int row = 0; row < ActiveEvents->RowCount(); ++row) {
        // Skipped rows are missing from `listed`, which does no harm: they are skipped only while
        // there are no marks, and then the last loop has nothing to erase.
        const bool taken = ActiveEvents->At(row, status).toInt() == esTaken;
        if (!taken && DriverActionMarks.isEmpty())
            continue; // nothing to learn from the row
        const QString id = ActiveEvents->IdAt(row);
        listed.insert(id);
        if (taken && id != open) {
            DriverActionMarks.remove(id);
            OthersTakenEvents.insert(id);
        }
    }
    // erase() returns the next entry, so the loop must not advance by itself after it.
    for (auto it = DriverActionMarks.begin(); it != DriverActionMarks.end();)
        it = listed.contains(it.key()) ? std::next(it) : DriverActionMarks.erase(it);
}

// A kind outside 0..2 gives nullptr, which callers have to expect.
TEventListModel* TEventsControlDM::List(int kind) const {
    switch (kind) {
    case 0:
        return NewEvents;
    case 1:
        return ActiveEvents;
    case 2:
        return ArchiveEvents;
    }
    return nullptr;
}

void TEventsControlDM::OpenObjectsColors() {
    RefreshObjectsColors();
}

// Builds one map of 18 values, three for each title, and puts it in place only when it is
// complete. A failure is logged and leaves the former colours and ObjectsColorsOpen as they were.
void TEventsControlDM::RefreshObjectsColors() {
    struct TRow {
        const char* Title;
        const char* Column; // the column of val1..val3, numbered 1..3
    };
    // Title and column names don't match one to one: ObjectStateColor1..3 come from the title
    // ObjectColors, while the title ObjectStateColors fills ReacToEachEventColor1..3.
    static const TRow rows[] = {{"ObjectColors", "ObjectStateColor"},
                                {"ObjectColorsNames", "ObjectStateColorName"},
                                {"ObjectStatusColors", "ObjectStatusColor"},
                                {"ObjectStatusColorsNames", "ObjectStatusColorName"},
                                {"ObjectStateColors", "ReacToEachEventColor"},
                                {"ObjectStateColorsNames", "ReacToEachEventColorNames"}};
    try {
        sql::Connection* connection = MainConnection();
        if (!connection || !connection->isOpen())
            throw sql::Error(QStringLiteral("the main database connection is not open"));
        const sql::ResultSet rs = connection->queryFirst(
            QStringLiteral(
                "SELECT title, val1, val2, val3 FROM nedu.dbo.variables WHERE title IN "
                "('ObjectColors', 'ObjectColorsNames', 'ObjectStatusColors', "
                "'ObjectStatusColorsNames', 'ObjectStateColors', 'ObjectStateColorsNames') "
                "AND (login IS NULL OR login = '') ORDER BY id"),
            {}, {}, QStringLiteral("MSObjectsColorsQuery"));
        QVariantMap colors;
        // Each column exists from the start with a null value, so a title without a row still has
        // its keys in the map.
        for (const TRow& r : rows)
            for (int i = 1; i <= 3; ++i)
                colors.insert(QLatin1String(r.Column) + QString::number(i), QVariant());
        QSet<QString> seen; // the first row of a title counts
        for (int row = 0; row < rs.rowCount(); ++row) {
            const QString title = rs.value(row, 0).toString().trimmed();
            for (const TRow& r : rows) {
                if (title.compare(QLatin1String(r.Title), Qt::CaseInsensitive) != 0 ||
                    seen.contains(QLatin1String(r.Title)))
                    continue;
                // The statement sorts by id, so the row with the lowest id sets a title's colours
                // and later duplicates are passed over.
                seen.insert(QLatin1String(r.Title));
                // Column 0 of the result is the title, so i is both the result column of
                // val1..val3 and the number at the end of the key.
                for (int i = 1; i <= 3; ++i)
                    colors.insert(QLatin1String(r.Column) + QString::number(i), rs.value(row, i));
            }
        }
        ObjectsColors = colors;
        ObjectsColorsOpen = true;
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TEventsControlDM: MSObjectsColorsQuery failed: ") +
                   QString::fromUtf8(e.what()));
    }
}
