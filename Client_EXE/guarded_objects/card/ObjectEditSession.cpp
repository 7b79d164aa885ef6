/*
 * Holds one object row while it is edited, together with the parts that pages register, and saves
 * them in a single transaction. Load or StartNew sets the row, Begin and SetValue change it, and
 * Write stores it and returns the notices and identifiers that describe the save. CheckRights,
 * Revert and Validate are separate steps that Write does not call, so they belong before it.
 * FLoadedNumberText, the number as last loaded, links these steps: Write compares against it to
 * tell a new row, a changed number and a plain change of data apart. FMarks collects which
 * separately reloaded areas were touched.
 */
#include "ObjectEditSession.h"

#include "Helpers.h"
#include "ObjectPermissions.h"
#include "ObjectTransaction.h"
#include "ProgramLog.h"
#include "Session.h"

namespace {

QString NumberPart(const QVariant& value) {
    return value.isNull() ? QString() : UnderscoresToQuestionMarks(value.toString());
}

// The time between asynchronous tests as its editor shows it: "00:00:00" is none (an empty
// field shows blanks, not a time).
bool NoTime(const QVariant& value) {
    return value.toString().trimmed() == QLatin1String("00:00:00");
}

void Exec(sql::Connection& db, const QString& text, const sql::Params& params = {}) {
    db.exec(text, params, {}, QStringLiteral("MSTmpQuery"));
}

} // namespace

// The number remembered here is at least "--", even when its three fields are null, so an empty
// FLoadedNumberText can stand for a new row.
void TObjectEditSession::Load(qint64 id) {
    FRow.Read(*FDb, id);
    FLoadedNumberText = NumberText();
    FEditing = false;
    FModified = false;
    FMarks = 0;
}

void TObjectEditSession::StartNew(const QString& receiverNr, const QString& lineNr,
                                  const QString& objectId, const QString& subgroup,
                                  const QString& mainSubId) {
    // An empty argument takes the default, and the numeric fields are converted afterwards: text
    // that is not a decimal number becomes 0.
    const auto orDefault = [](const QString& text, const char* value) {
        return text.isEmpty() ? QString::fromLatin1(value) : text;
    };
    QVariantMap values;
    values.insert(QStringLiteral("objectid"), orDefault(objectId, "1").toLongLong());
    values.insert(QStringLiteral("linenr"), orDefault(lineNr, "1"));
    values.insert(QStringLiteral("receivernr"), orDefault(receiverNr, "1"));
    // Empty and "0" both store subgroup 0 but differ in the next field: an empty argument makes a
    // main subgroup ("Yes"), an explicit "0" does not ("No").
    values.insert(QStringLiteral("subgroup"), orDefault(subgroup, "0").toInt());
    values.insert(QStringLiteral("mainsubgroup"),
                  subgroup.isEmpty() ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (!mainSubId.isEmpty())
        values.insert(QStringLiteral("MainSubId"), mainSubId.toLongLong());
    // Tests are not tracked until the operator chooses otherwise.
    values.insert(QStringLiteral("testtype"), 2);
    // The columns of a new row: those of an existing read, known from the empty result.
    FRow.Read(*FDb, -1);
    FRow.StartInsert(values);
    // The empty text tells Write that the row is new. FModified stays false, yet HasChanges is
    // already true because the row is new.
    FLoadedNumberText.clear();
    FEditing = false;
    FModified = false;
    FMarks = 0;
}

QString TObjectEditSession::NumberText() const {
    const QVariant objectId = FRow.Value(QStringLiteral("objectid"));
    const QString hex =
        objectId.isNull() ? QString() : QString::number(objectId.toLongLong(), 16).toUpper();
    return NumberPart(FRow.Value(QStringLiteral("receivernr"))) + u'-' +
           NumberPart(FRow.Value(QStringLiteral("linenr"))) + u'-' + hex;
}

// Both flags are set as editing starts, before any value differs; HasChanges is the one that looks
// at the actual data.
void TObjectEditSession::Begin() {
    FEditing = true;
    FModified = true;
}

void TObjectEditSession::SetValue(const QString& field, const QVariant& value) {
    FRow.SetValue(field, value);
}

// A null or already registered part is ignored. The session keeps plain pointers and calls them
// later, so a part has to be removed before it is destroyed. The order of registration is the
// order in which parts are checked, validated and written.
void TObjectEditSession::AddPart(IObjectEditPart* part) {
    if (part && !FParts.contains(part))
        FParts << part;
}

void TObjectEditSession::RemovePart(IObjectEditPart* part) {
    FParts.removeAll(part);
}

bool TObjectEditSession::HasChanges() const {
    if (FRow.HasChanges() || FRow.IsNew())
        return true;
    for (const IObjectEditPart* part : FParts)
        if (part->HasChanges())
            return true;
    return false;
}

void TObjectEditSession::Discard() {
    FRow.RevertAll();
    for (IObjectEditPart* part : FParts)
        part->Discard();
    FEditing = false;
    FModified = false;
    FMarks = 0;
}

bool TObjectEditSession::NumberTaken() const {
    return FDb && NumberTakenOn(*FDb);
}

bool TObjectEditSession::NumberTakenOn(sql::Connection& db) const {
    // Subgroups share the number of their main subgroup by design, so just main subgroups are
    // compared with one another.
    if (FRow.Text(QStringLiteral("mainsubgroup")) != QLatin1String("Yes"))
        return false;
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT id FROM objects WHERE receivernr = :receivernr AND linenr = :linenr "
                       "AND objectid = :objectid AND mainsubgroup = 'Yes'"),
        {{QStringLiteral("receivernr"), FRow.Value(QStringLiteral("receivernr"))},
         {QStringLiteral("linenr"), FRow.Value(QStringLiteral("linenr"))},
         {QStringLiteral("objectid"), FRow.Value(QStringLiteral("objectid"))}},
        {}, QStringLiteral("MSTmpQuery"));
    // Any other row with the number counts, not only the first one returned.
    const qint64 own = FRow.IsNew() ? -1 : FRow.Id();
    for (int row = 0; row < rs.rowCount(); ++row)
        if (rs.value(row, 0).toLongLong() != own)
            return true;
    return false;
}

// Reports the first refused change, not a list. If notes and phone were both changed without their
// rights by an operator who has the GPS right, this call refuses the notes; after Revert, another
// call refuses the phone. A result with Refused unset means nothing was objected to.
TObjectRefusal TObjectEditSession::CheckRights(const TSession& operatorSession) const {
    TObjectRefusal refusal;
    if (operatorSession.HasPermission(opChangeObjectsSettings))
        return refusal;
    ProgramLog(QStringLiteral("Vartotojas neturi teises redaguoti objektu, taciau iskviesta "
                              "objekto duomenu saugojimo funkcija. Tikrinami kiti leidimai..."));
    const bool anyRight = operatorSession.HasPermission(opChangeObjectsPhone) ||
                          operatorSession.HasPermission(opChangeObjectsGPS) ||
                          operatorSession.HasPermission(opChangeObjectsNotes) ||
                          operatorSession.HasPermission(opChangeObjectsState) ||
                          operatorSession.HasPermission(opChangeObjectsDisabledEvents);
    // Looks at the row alone. Changes held in the parts are judged by the loop at the end, even
    // for an operator with none of these rights.
    if (!anyRight && FRow.HasChanges()) {
        refusal.Refused = true;
        refusal.Everything = true;
        refusal.Change = QStringLiteral("RefusedObjectChanges");
        refusal.Log = QStringLiteral("** Vartotojas neturi jokiu teisiu redaguoti objekto "
                                     "duomenu, taciau kazkas buvo pakeista.");
        return refusal;
    }
    struct Rule {
        QStringList Fields;
        int Code;
        const char* Change;
        const char* Log;
    };
    const Rule rules[] = {
        {{QStringLiteral("notes")},
         opChangeObjectsNotes,
         "RefusedObjectNotes",
         "** Pakeistos objekto pastabos."},
        {{QStringLiteral("latitude"), QStringLiteral("longitude")},
         opChangeObjectsGPS,
         "RefusedObjectCoordinates",
         "** Pakeistos objekto koordinates."},
        {{QStringLiteral("phone")},
         opChangeObjectsPhone,
         "RefusedObjectPhone",
         "** Pakeistas objekto telefonas."},
        {{QStringLiteral("reacttoeachevent")},
         opChangeObjectsState,
         "RefusedObjectGuardState",
         "** Pakeista objekto saugojimo busena."},
    };
    for (const Rule& rule : rules) {
        // One changed field is enough to refuse the whole rule: a new latitude alone puts both
        // latitude and longitude in the refusal, so Revert takes back the pair.
        bool changed = false;
        for (const QString& field : rule.Fields)
            changed |= FRow.Changed(field);
        if (changed && !operatorSession.HasPermission(rule.Code)) {
            refusal.Refused = true;
            refusal.Fields = rule.Fields;
            refusal.Change = QLatin1String(rule.Change);
            refusal.Log = QLatin1String(rule.Log);
            return refusal;
        }
    }
    // A negative RightsCode means that the part asks for no permission of its own.
    for (IObjectEditPart* part : FParts)
        if (part->HasChanges() && part->RightsCode() >= 0 &&
            !operatorSession.HasPermission(part->RightsCode())) {
            refusal.Refused = true;
            refusal.Part = part;
            refusal.Change = part->RefusedChange();
            refusal.Log = QStringLiteral("** Vartotojas neturejo teises redaguoti neveiksniu "
                                         "ivykiu, taciau kazkas buvo pakeista.");
            return refusal;
        }
    return refusal;
}

// Returns true while something is left to save. A new row still counts as a change after its
// fields are taken back, so in that case the answer stays true unless everything was refused.
bool TObjectEditSession::Revert(const TObjectRefusal& refusal) {
    if (refusal.Everything) {
        Discard();
        return false;
    }
    for (const QString& field : refusal.Fields)
        FRow.Revert(field);
    if (refusal.Part)
        refusal.Part->Discard();
    if (!HasChanges()) {
        FEditing = false;
        FModified = false;
        return false;
    }
    return true;
}

// Stops at the first failure and returns its message key, the page to turn to and the control to
// focus (empty when there is none). The row's own rules come before those of the parts.
TObjectInvalid TObjectEditSession::Validate() const {
    const auto invalid = [](const char* key, const char* page, const char* focus) {
        // The key may hold Lithuanian letters and is therefore read as UTF-8; page and control
        // names are plain ASCII.
        return TObjectInvalid{true, QString::fromUtf8(key), QLatin1String(page),
                              QLatin1String(focus)};
    };
    // Test type 1 needs an interval: 0 days with "00:00:00" is refused, 1 day with "00:00:00"
    // passes. StartNew sets type 2, so a new row is not held up here.
    if (FRow.Value(QStringLiteral("testtype")).toInt() == 1 &&
        FRow.Value(QStringLiteral("timebetweentestdays")).toInt() == 0 &&
        NoTime(FRow.Value(QStringLiteral("timebetweentesttime"))))
        return invalid("IveskiteTestoLaika", "TestSht", "");
    if (FRow.Text(QStringLiteral("receivernr")).isEmpty())
        return invalid("Įveskite imtuvo numerį", "MainDataSht", "ReceiverNrMed");
    if (FRow.IsNull(QStringLiteral("linenr")))
        return invalid("Įveskite linijos numerį", "MainDataSht", "LineNrMed");
    if (FRow.IsNull(QStringLiteral("objectid")))
        return invalid("Įveskite objekto ID", "MainDataSht", "ObjectIDMed");
    if (FRow.Text(QStringLiteral("useeventexample")) == QLatin1String("Yes") &&
        FRow.IsNull(QStringLiteral("assignedeventexampleid")))
        return invalid("ExampleNotChosen", "EventsSht", "");
    // The long notes are stored whole or not at all: a cut rich-text document is unreadable.
    if (FRow.Value(QStringLiteral("NotesText")).toByteArray().size() > 8000)
        return invalid("NotesTextTooLong", "MoreNotesSht", "NotesRichEdit");
    for (const IObjectEditPart* part : FParts) {
        TObjectInvalid refused = part->Validate();
        if (refused.Invalid)
            return refused;
    }
    return {};
}

// A new row or a changed number gets a fixed list and the marks are ignored. Otherwise the data
// notice comes first, followed by one for each mark set: marks 5 (bits 0 and 2) add
// ReloadObjectInformation_ and ReloadObjectDisabledEvents_.
QStringList TObjectEditSession::PlanNotices(bool newRow, bool numberChanged, unsigned marks) {
    if (newRow)
        return {QStringLiteral("ReloadObjectInformation_"), QStringLiteral("ReloadObject_")};
    if (numberChanged)
        return {QStringLiteral("RemoveObjectAndSubgroups_"),
                QStringLiteral("ReloadObjectAndSubgroups_"),
                QStringLiteral("ReloadObjectInformation_")};
    QStringList notices{QStringLiteral("ReloadObjectData_")};
    // The position in this array is the bit number in the marks, so its order must stay in step
    // with the values of TObjectPartMark.
    const char* const byMark[] = {"ReloadObjectInformation_", "ReloadObjectDesc_",
                                  "ReloadObjectDisabledEvents_", "ReloadObjectStatusSchedule_"};
    for (int mark = 0; mark < 4; ++mark)
        if (marks & (1u << mark))
            notices << QLatin1String(byMark[mark]);
    return notices;
}

// Names are compared without regard to case. A field not in the table gives no mark and is covered
// by the general data notice.
std::optional<TObjectPartMark> TObjectEditSession::MarkOfField(const QString& field) {
    struct FieldMark {
        const char* Field;
        TObjectPartMark Mark;
    };
    // The test settings, the event handling, the disabled events and the guard state are kept
    // by the server apart from the object's data; a change of one of them (or of the subgroup's
    // sharing of it) is reloaded on its own.
    static const FieldMark marks[] = {
        {"testtype", TObjectPartMark::Information},
        {"firsttest", TObjectPartMark::Information},
        {"timesperday", TObjectPartMark::Information},
        {"tolerance", TObjectPartMark::Information},
        {"timebetweentesttime", TObjectPartMark::Information},
        {"timebetweentestdays", TObjectPartMark::Information},
        {"otherevents", TObjectPartMark::Information},
        {"MainSubTest", TObjectPartMark::Information},
        {"useeventexample", TObjectPartMark::EventsDesc},
        {"assignedeventexampleid", TObjectPartMark::EventsDesc},
        {"usegroupableeventsexample", TObjectPartMark::EventsDesc},
        {"assignedgroupableeventexampleid", TObjectPartMark::EventsDesc},
        {"MainSubEvents", TObjectPartMark::EventsDesc},
        {"MainSubDisabled", TObjectPartMark::DisabledEvents},
        {"reacttoeachevent", TObjectPartMark::StatusSchedule},
    };
    for (const FieldMark& m : marks)
        if (field.compare(QLatin1String(m.Field), Qt::CaseInsensitive) == 0)
            return m.Mark;
    return std::nullopt;
}

// Has to run before the row is posted, while the changed fields can still be told, and before
// WriteRow, which consults the Information mark.
void TObjectEditSession::MarkChanges() {
    for (const QString& field : FRow.ChangedFields())
        if (const auto mark = MarkOfField(field))
            SetMark(*mark);
    for (const IObjectEditPart* part : FParts)
        if (part->HasChanges())
            if (const auto mark = part->Mark())
                SetMark(*mark);
}

void TObjectEditSession::WriteRow(sql::Connection& db, qint64& id) {
    // With test settings changed, a time held as "0" is written in the full form that the rest of
    // the code expects for no time.
    if (Marked(TObjectPartMark::Information))
        for (const QString& field :
             {QStringLiteral("timebetweentesttime"), QStringLiteral("firsttest")})
            if (FRow.Text(field) == QLatin1String("0"))
                FRow.SetValue(field, QStringLiteral("00:00:00"));
    // For a new row this is where the id comes from; the statements below and the parts' writes
    // depend on it.
    id = FRow.Post(db);
    const sql::Params byId{{QStringLiteral("id"), id}};
    // Subgroups always carry their main subgroup's number.
    Exec(db,
         QStringLiteral("UPDATE objects SET receivernr = :receivernr, linenr = :linenr, "
                        "objectid = :objectid WHERE MainSubId = :id"),
         {{QStringLiteral("receivernr"), FRow.Value(QStringLiteral("receivernr"))},
          {QStringLiteral("linenr"), FRow.Value(QStringLiteral("linenr"))},
          {QStringLiteral("objectid"), FRow.Value(QStringLiteral("objectid"))},
          {QStringLiteral("id"), id}});
    // Must follow the update above, because the text is joined from the columns of each row
    // itself. Unlike NumberText it takes the object id in decimal: 1, 12, 6699 and subgroup 2 give
    // "1-12-6699-2".
    Exec(db,
         QStringLiteral("UPDATE objects SET obdindx = receivernr + '-' + linenr + '-' + "
                        "CONVERT(varchar, objectid) + '-' + CONVERT(varchar, subgroup) WHERE id = "
                        ":id or MainSubId = :id"),
         byId);
    // The row's relation and group: its own id on a main subgroup that has none yet, else
    // those of its main subgroup.
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT o1.MainSubId, o1.relationid, o2.relationid mainrelationid, "
                       "o2.groupid maingroupid FROM objects o1 LEFT JOIN objects o2 ON o2.Id = "
                       "o1.MainSubId WHERE o1.Id = :id"),
        byId, {}, QStringLiteral("MSTmpQuery"));
    if (rs.isEmpty())
        return;
    // A new main subgroup with id 120 gets relation 120, and a subgroup whose MainSubId is 120
    // then takes 120 from it. The left join still returns a main subgroup's row, with the second
    // table's columns null, so ISNULL leaves its groupid as it was.
    QVariant relation = rs.value(0, QStringLiteral("relationid"));
    if (rs.value(0, QStringLiteral("MainSubId")).isNull()) {
        if (relation.isNull())
            relation = id;
    } else {
        relation = rs.value(0, QStringLiteral("mainrelationid"));
    }
    Exec(db,
         QStringLiteral("UPDATE objects SET relationid = :relationid, groupid = "
                        "ISNULL(:maingroupid, groupid) WHERE Id = :id"),
         {{QStringLiteral("relationid"), relation},
          {QStringLiteral("maingroupid"), rs.value(0, QStringLiteral("maingroupid"))},
          {QStringLiteral("id"), id}});
}

// Marks the changes, writes row and parts in one transaction, then works out the notices and reads
// the row back. A failure is thrown on to the caller with the edited row as it was before the
// attempt.
TObjectSaved TObjectEditSession::Write(const QString& userId) {
    sql::Connection& db = *FDb;
    // WriteRow alters the row in memory as well as in the database; this copy lets a failed save
    // be corrected and tried again.
    const TObjectRow before = FRow;
    MarkChanges();
    qint64 id = 0;
    try {
        RunObjectTransaction(
            db, userId,
            {.Component = QStringLiteral("MSClientQuery"),
             .NoUserNote = QStringLiteral("Entering object edit mode without setting connection "
                                          "context as there is no data about current user."),
             .RollbackFailed =
                 QStringLiteral("[OBJECTS] The object's save could not be rolled back: ")},
            [&] {
                // New rows of several clients are made one at a time.
                if (FRow.IsNew())
                    db.queryFirst(
                        QStringLiteral("SELECT TOP 1 id FROM objects WITH (TABLOCKX, HOLDLOCK)"),
                        {}, {}, QStringLiteral("MSClientQuery"));
                // Checked inside the transaction. For a new row the exclusive table lock taken
                // above is held until the transaction ends, so no other client can add the same
                // number between this check and the insert.
                if (NumberTakenOn(db))
                    throw EObjectNumberTaken();
                // The row goes first because the parts are stored under its id.
                WriteRow(db, id);
                for (IObjectEditPart* part : FParts)
                    if (part->HasChanges())
                        part->Write(db, id);
            });
    } catch (...) {
        FRow = before;
        throw;
    }
    // Reached only when the transaction has gone through, so after a failure the parts are not
    // told that their changes were stored.
    for (IObjectEditPart* part : FParts)
        part->Written();

    TObjectSaved saved;
    saved.NumberText = NumberText();
    // Needs the old FLoadedNumberText, so it has to come before the row is read again and the text
    // replaced. An old "1-12-1A2B" and a new "1-13-1A2B" give the notices for a changed number.
    saved.Notices =
        PlanNotices(FLoadedNumberText.isEmpty(), saved.NumberText != FLoadedNumberText, FMarks);
    saved.Kind =
        FLoadedNumberText.isEmpty() ? QStringLiteral("FullRefresh") : QStringLiteral("DeletedNo");
    // The marks go out with the data notice only; a new row or a new number reloads it all.
    if (!FLoadedNumberText.isEmpty() && saved.NumberText == FLoadedNumberText)
        FMarks = 0;
    // The row as stored now, with its id, relation and group.
    FRow.Read(db, id);
    FLoadedNumberText = NumberText();
    saved.Id = id;
    saved.GroupId = FRow.Value(QStringLiteral("groupid")).toLongLong();
    saved.Subgroup = FRow.Value(QStringLiteral("subgroup")).toInt();
    saved.RelationId = FRow.Value(QStringLiteral("relationid")).toLongLong();
    // Null columns come out as 0, so a main subgroup reports MainSubId 0.
    saved.MainSubId = FRow.Value(QStringLiteral("MainSubId")).toLongLong();
    FEditing = false;
    FModified = false;
    return saved;
}
