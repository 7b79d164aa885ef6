// The object card report (kind 0): the object query with its section flags, the card's lists
// and the state values, as the template "Objects.rtm" binds them.
#include "ReportDataModule.h"

#include "Language.h"
#include "RichText.h"

#include "report/DataSource.h"

#include "sql/Connection.h"
#include "sql/ResultSet.h"

namespace {

// These names serve as bound parameters and as column names in the object query, and
// SetObjectCardSections pairs them with its values by position. A new flag needs an entry here and
// one at the same index there.
const char* const SectionFlags[] = {
    "HeaderVisible", "TestVisible",      "CorrespondingPersonsVisible",
    "EventsVisible", "OpenCloseVisible", "Notes1Visible",
    "Notes2Visible", "Schemes",          "keywordVisible"};

// A query's rows as the report reads them. Where the object row (ob.*) and a computed column
// share a name, the computed one answers: the card prints the installer's name, not its id.
std::shared_ptr<report::TableSource> Rows(const sql::ResultSet& result) {
    QStringList columns;
    QList<int> kept;
    // The walk goes from the last column to the first, so of two columns with one name the later
    // is met first and kept. In the object query ob.* brings "installer" as an id and ic.name
    // follows under the same name; the name is kept and the id skipped.
    for (int c = int(result.columns.size()) - 1; c >= 0; --c) {
        const QString name = result.columns.at(c);
        bool later = false;
        for (const QString& k : std::as_const(columns))
            later = later || k.compare(name, Qt::CaseInsensitive) == 0;
        if (later)
            continue;
        // Prepending undoes the backward walk: the names end up in the result's order, and kept[i]
        // is the result index behind columns[i].
        columns.prepend(name);
        kept.prepend(c);
    }
    QList<QVariantList> rows;
    for (const sql::ResultSet::Row row : result.rows()) {
        QVariantList out;
        for (int c : std::as_const(kept))
            out.append(row.value(c));
        rows.append(out);
    }
    return std::make_shared<report::TableSource>(columns, rows);
}

// The long notes are stored as rich text; the card prints their text.
void NotesAsText(report::TableSource& object) {
    QStringList columns = object.fields();
    QList<QVariantList> rows;
    // The match is by exact case, so the column has to arrive as "NotesText"; without it the rows
    // stay as they were read.
    const int notes = int(columns.indexOf(QStringLiteral("NotesText")));
    int shortNotes = int(columns.indexOf(QStringLiteral("NotesBlobText")));
    if (notes < 0)
        return;
    // The object query already selects an empty NotesBlobText to be filled below; rows that lack
    // the column get it appended at the end.
    if (shortNotes < 0) {
        columns.append(QStringLiteral("NotesBlobText"));
        shortNotes = int(columns.size()) - 1;
    }
    for (int r = 0; r < object.rowCount(); ++r) {
        QVariantList row;
        for (const QString& c : std::as_const(columns))
            row.append(object.value(r, c));
        const QVariant stored = row.value(notes);
        const QString text =
            stored.isNull() ? QString() : RichTextToPlainText(stored.toByteArray()).trimmed();
        row[notes] = text;
        // The short form is the start of the trimmed text: a note of 120 characters stays whole in
        // NotesText and keeps its first 50 here.
        row[shortNotes] = text.left(50);
        rows.append(row);
    }
    // The rows are replaced after the loop, because the loop still reads the old values from the
    // same object.
    object.setRows(columns, rows);
}

} // namespace

QString TReportDataModule::ObjectQueryStatement() {
    QString flags;
    // For "TestVisible" this adds ", :TestVisible TestVisible", so the bound flag comes back as a
    // column of the object row. QString::arg fills both %1 marks with the one name.
    for (const char* flag : SectionFlags)
        flags += QStringLiteral(", :%1 %1").arg(QLatin1String(flag));
    // The computed columns must follow ob.*, because Rows lets the later of two equal names win. A
    // testtype of 0 fills the Sinchro columns and 1 the ASinchro ones; the other group shows 'No'
    // and blanks. The left joins keep the object's row when a lookup finds nothing.
    // ObjectStateName is blank here because the name is supplied by the ObjectStateJITPipeline
    // source.
    return QStringLiteral(
               "SELECT ob.*, CAST(NULL AS VARCHAR(50)) NotesBlobText, des.name DestinationName, "
               "ob.objectstatus, "
               "'                                                  ' ObjectStateName, "
               "REPLACE(ob.receivernr + '-' + ob.linenr + '-' + dbo.Hex(ob.objectid) + '-' + "
               "dbo.HEX(ob.subgroup), '_', '?') objectnr, "
               "CASE WHEN ob.testtype = 0 THEN 'Yes' ELSE 'No' END SinchroTest, "
               "CASE WHEN ob.testtype = 0 THEN ob.firsttest ELSE '' END SinchroTestTime, "
               "CASE WHEN ob.testtype = 0 THEN CAST(ob.timesperday AS VARCHAR(10)) ELSE '' END "
               "SinchroTestTimesPerDay, "
               "CASE WHEN ob.testtype = 0 THEN CAST(ob.tolerance AS VARCHAR(10)) ELSE '' END "
               "SinchroTestTolerance, "
               "CASE WHEN ob.testtype = 1 THEN 'Yes' ELSE 'No' END ASinchroTest, "
               "CASE WHEN ob.testtype = 1 THEN CAST(ob.timebetweentestdays AS VARCHAR(10)) "
               "ELSE '' END ASinchroTestDays, "
               "CASE WHEN ob.testtype = 1 THEN ob.timebetweentesttime ELSE '' END "
               "ASinchroTestTime, "
               "CASE WHEN ob.testtype = 1 THEN ob.otherevents ELSE '' END "
               "ASinchroTestOtherEvents, "
               "CASE WHEN ob.useeventexample = 'Yes' THEN ee.name ELSE '' END EventExample, "
               "CASE WHEN ob.usegroupableeventsexample = 'Yes' THEN gee.name ELSE '' END "
               "GroupName, "
               "inst.phone instphone, ic.name installer, inst.installedby contact, "
               "c.name cityName") +
           flags +
           QStringLiteral(", ob.OpenCloseSeekState "
                          "FROM objects ob "
                          "LEFT JOIN destinations des ON des.id = ob.destination "
                          "LEFT JOIN eventsexamples ee ON ee.id = ob.assignedeventexampleid "
                          "LEFT JOIN groupableeventsexamples gee ON gee.ID = "
                          "ob.assignedgroupableeventexampleid "
                          "LEFT JOIN installers inst ON inst.id = ob.installer "
                          "LEFT JOIN installerCompany ic ON ic.id = ob.installerCompany "
                          "LEFT JOIN cities c ON c.id = ob.city "
                          "WHERE ob.id = :id");
}

// The id bound here can be the main subgroup's instead of the object's own; OpenObjectCardQueries
// decides which.
QString TReportDataModule::ObjectContactPersonsStatement() {
    return QStringLiteral("SELECT * FROM corresppersons WHERE objectid = :id ORDER BY position");
}

// The objectnr column is compared with an object id, not with the printed number. A code stored as
// "E 13_ 001" is listed as "E 13? 001", and the sort uses that composed text. An event without a
// matching reaction stays in the list with a null reactionname.
QString TReportDataModule::ObjectEventsStatement() {
    return QStringLiteral(
        "SELECT REPLACE(ed.clasificator + ' ' + ed.value + ' ' + ed.zonenr, '_', '?') eventcode, "
        "ed.name, r.name reactionname, "
        "CASE WHEN ed.[window] = 'Yes' THEN '+' ELSE '-' END [window], "
        "CASE WHEN ed.sound = 'Yes' THEN '+' ELSE '-' END sound "
        "FROM eventsdescription ed "
        "LEFT JOIN reactions r ON r.id = ed.reaction "
        "WHERE ed.objectnr = :id "
        "ORDER BY eventcode");
}

QString TReportDataModule::ObjectImagesStatement() {
    return QStringLiteral("SELECT * FROM objectimages WHERE objectid = :id");
}

void TReportDataModule::SetObjectCardSections(const TObjectCardSections& s) {
    // The order must match SectionFlags, whose size drives the loop: index 1 is TestVisible in
    // both lists, index 7 is Schemes in both.
    const bool values[] = {s.HeaderVisible, s.TestVisible,      s.CorrespondingPersonsVisible,
                           s.EventsVisible, s.OpenCloseVisible, s.Notes1Visible,
                           s.Notes2Visible, s.Schemes,          s.keywordVisible};
    for (int i = 0; i < int(std::size(SectionFlags)); ++i)
        ObjectQueryParams.insert(QLatin1String(SectionFlags[i]), values[i]);
}

void TReportDataModule::OpenObjectCardQueries(qint64 objectId) {
    // The first flag stands for the whole set, since SetObjectCardSections inserts them together.
    // If it was not called, the default sections are bound, so the statement has a value for each
    // of its flag parameters.
    if (!ObjectQueryParams.contains(QLatin1String(SectionFlags[0])))
        SetObjectCardSections({});
    // The id joins the flags in a parameter set that outlives this call; the previous card's id is
    // overwritten and its flags stay.
    ObjectQueryParams.insert(QStringLiteral("id"), objectId);
    const sql::Params id{{QStringLiteral("id"), objectId}};
    sql::Connection& db = Db();
    auto object = Rows(db.queryFirst(ObjectQueryStatement(), ObjectQueryParams, {},
                                     QStringLiteral("MSObjectQuery")));
    NotesAsText(*object);
    // A subgroup that uses its main subgroup's persons, descriptions or pictures prints
    // those, as its card shows them.
    const auto owner = [&](const char* sharing) {
        // The object's own id is used unless the row exists, the sharing column reads "Yes" and
        // MainSubId is set. Object 57 with MainSubId 40 and only MainSubPersons "Yes" prints the
        // persons of 40 but its own events and pictures. The object query therefore has to come
        // before the other three.
        if (object->rowCount() == 0 ||
            object->value(0, QLatin1String(sharing)).toString() != QLatin1String("Yes") ||
            object->value(0, QStringLiteral("MainSubId")).isNull())
            return id;
        return sql::Params{{QStringLiteral("id"), object->value(0, QStringLiteral("MainSubId"))}};
    };
    auto persons = Rows(db.queryFirst(ObjectContactPersonsStatement(), owner("MainSubPersons"), {},
                                      QStringLiteral("MSObjectContactPersonsQuery")));
    auto events = Rows(db.queryFirst(ObjectEventsStatement(), owner("MainSubEvents"), {},
                                     QStringLiteral("MSObjectEventsQuery")));
    auto images = Rows(db.queryFirst(ObjectImagesStatement(), owner("MainSubSchemes"), {},
                                     QStringLiteral("MSObjectImagesQuery")));
    // The guard state's names live in the settings; read with the object.
    sql::Connection* settings = SettingsConnection ? SettingsConnection : &db;
    const sql::ResultSet names = settings->queryFirst(
        QStringLiteral("SELECT [val1], [val2], [val3] FROM nedu.dbo.[variables] WHERE [title] = "
                       "'ObjectStateColorsNames'"));
    // The list gets three entries even when the settings row is missing, so a state number of 0 to
    // 2 has an entry, possibly an empty one.
    QStringList stateNames;
    for (int c = 0; c < 3; ++c)
        stateNames << (names.rowCount() ? names.value(0, c).toString() : QString());
    // The members change together once the queries are done, so an exception from one of them
    // leaves the previous card's data whole.
    FObject = object;
    FContactPersons = persons;
    FObjectEvents = events;
    FObjectImages = images;
    FStateNames = stateNames;
}

QVariant TReportDataModule::ObjectStateName() const {
    if (!FObject || FObject->rowCount() == 0)
        return {};
    // The stored number is the index of the name: 0 gives val1 and 2 gives val3. A null counts as
    // 0, and a number outside the list gives an empty text.
    const int state = FObject->value(0, QStringLiteral("reacttoeachevent")).toInt();
    return FStateNames.value(state);
}

void TReportDataModule::AddObjectCardPipelines() {
    const auto table = [](const std::shared_ptr<report::TableSource>& rows) {
        // A query that was not opened still gets an empty table, so the pipeline is registered
        // under its name in either case.
        return rows ? rows : std::make_shared<report::TableSource>();
    };
    AllReport.sources().add(QStringLiteral("ObjectDBPipeline"), table(FObject),
                            QStringLiteral("ObjectPpl"));
    AllReport.sources().add(QStringLiteral("ObjectContactPersonsDBPipeline"),
                            table(FContactPersons), QStringLiteral("ObjectContactPersonsPpl"));
    // Subgroup names are not printed: one empty row.
    AllReport.sources().add(QStringLiteral("ObjectGroupsDBPipeline"),
                            std::make_shared<report::TableSource>(
                                QStringList{QStringLiteral("groupnr"), QStringLiteral("groupname")},
                                QList<QVariantList>{{QVariant(), QVariant()}}),
                            QStringLiteral("ObjectGroupsPpl"));
    AllReport.sources().add(QStringLiteral("ObjectEventsDBPipeline"), table(FObjectEvents),
                            QStringLiteral("ObjectEventsPpl"));
    AllReport.sources().add(QStringLiteral("ppDBPipeline3"), table(FObjectImages),
                            QStringLiteral("ObjectImagesPpl"));
    // Both values are worked out now and captured by copy, so the source below does not depend on
    // FObject after this call.
    const QVariant stateName = ObjectStateName();
    const int seek = FObject && FObject->rowCount()
                         ? FObject->value(0, QStringLiteral("OpenCloseSeekState")).toInt()
                         : 0;
    // A state other than 0, 1 or 2 leaves this value invalid; a missing object counts as 0, not
    // seeked.
    QVariant seekType;
    if (seek == 0)
        seekType = Tr(QStringLiteral("ObjectNotSeeked"));
    else if (seek == 1)
        seekType = Tr(QStringLiteral("ObjectSeeked"));
    else if (seek == 2)
        seekType = Tr(QStringLiteral("ObjectSeekedBySchedual"));
    AllReport.sources().add(
        QStringLiteral("ObjectStateJITPipeline"),
        std::make_shared<report::CallbackSource>(
            QStringList{QStringLiteral("ObjectStateName"),
                        QStringLiteral("ObjectOpenCloseSeekType")},
            2,
            [stateName, seekType](int, const QString& field) {
                if (field.compare(QLatin1String("ObjectStateName"), Qt::CaseInsensitive) == 0)
                    return stateName;
                if (field.compare(QLatin1String("ObjectOpenCloseSeekType"), Qt::CaseInsensitive) ==
                    0)
                    return seekType;
                return QVariant();
            }),
        QStringLiteral("ObjectStateJITPipeline"));
    AddDictionary();
}

// The card prints what the last OpenObjectCardQueries read; before that call the object, person,
// event and picture tables are empty. The sources are registered again for each rendering, ahead
// of render().
report::Document TReportDataModule::RenderObjectCard(bool landscape) {
    AllReport.setOrientation(landscape ? report::Orientation::Landscape
                                       : report::Orientation::Portrait);
    AddObjectCardPipelines();
    return AllReport.render();
}
