/*
 * Turns an object's stored values into the text and colours its card shows, turns typed text back
 * into values to store, and keeps the object's list of types. For a state box, a TObjectStateInput
 * first goes through ShownArmingState or ShownWorkControlStatus, which yields a number, and the
 * matching box function looks it up in a TObjectStateTexts filled by Load; the guard state skips
 * the first step. TObjectTypesPart holds a stored and an edited list: Load fills both, SetChecked
 * replaces the edited one, Write saves it, and Written or Discard makes them equal again.
 */
#include "ObjectMainData.h"

#include "Helpers.h"

namespace {

// The database's objectid is an int.
constexpr qint64 MaxObjectId = 0x7FFFFFFF;

// Text that is no number gives 0 as well, because toInt fails to 0, so callers cannot tell it from
// null.
int IntOf(const QVariant& value) {
    return value.isNull() ? 0 : value.toInt();
}

TStateBox Box(const QVariant& name, const QColor& color) {
    return TStateBox{name.isNull() ? QString() : name.toString(), color};
}

} // namespace

const char* const ReceiverNrMask = "(\\d | [A-F] | [a-f] | [?]){2}";
const char* const LineNrMask = "(\\d | [A-F] | [a-f] | [?]){1}";
const char* const ObjectIdMask = "(\\d | [A-F] | [a-f])+";
const char* const FreeEventsMask = "[0-9]{0,2}";

// The blanks around the bars would otherwise have to match literally. Without them ReceiverNrMask
// reads (\d|[A-F]|[a-f]|[?]){2} and accepts "1F" or "?A".
QString MaskPattern(const char* mask) {
    QString pattern = QString::fromLatin1(mask);
    pattern.remove(u' ');
    return pattern;
}

QString NumberPartGetText(const QVariant& stored) {
    return stored.isNull() ? QString() : UnderscoresToQuestionMarks(stored.toString());
}

// A null number stays null whatever is typed.
QVariant NumberPartSetText(const QVariant& stored, const QString& typed) {
    if (stored.isNull())
        return stored;
    return QuestionMarksToUnderscores(typed);
}

QString ObjectIdGetText(const QVariant& stored) {
    return stored.isNull() ? QString() : QString::number(stored.toLongLong(), 16).toUpper();
}

// Reads hexadecimal, so "1f" gives 31. Text that does not parse or lies outside 0 to MaxObjectId
// leaves the stored id as it was, and a null id stays null.
QVariant ObjectIdSetText(const QVariant& stored, const QString& typed) {
    if (stored.isNull())
        return stored;
    bool ok = false;
    const qint64 id = typed.trimmed().toLongLong(&ok, 16);
    // The sign is tested on the text because "-0" parses to 0 and would pass the range test.
    if (!ok || id < 0 || id > MaxObjectId || typed.trimmed().startsWith(u'-'))
        return stored;
    return id;
}

// ---------------------------------------------------------------- state boxes

void TObjectStateTexts::Load(sql::Connection& db) {
    Colors.Load(db);
    // Cleared first, so a title without a row ends with null names, shown as empty text, and not
    // with those of an earlier Load.
    for (int i = 0; i < 3; ++i)
        ObjectStateColorName[i] = ObjectStatusColorName[i] = ReacToEachEventColorNames[i] =
            QVariant();
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT title, val1, val2, val3 FROM variables WHERE title IN "
                       "('ObjectColorsNames', 'ObjectStatusColorsNames', "
                       "'ObjectStateColorsNames') AND (login IS NULL OR login = '') ORDER BY id"),
        {}, {}, QStringLiteral("MSObjectsColorsQuery"));
    bool seen[3] = {false, false, false};
    for (int row = 0; row < rs.rowCount(); ++row) {
        const QString title = rs.value(row, 0).toString().toLower();
        QVariant* target = nullptr;
        int which = -1;
        if (title == QLatin1String("objectcolorsnames"))
            target = ObjectStateColorName, which = 0;
        else if (title == QLatin1String("objectstatuscolorsnames"))
            target = ObjectStatusColorName, which = 1;
        else if (title == QLatin1String("objectstatecolorsnames"))
            target = ReacToEachEventColorNames, which = 2;
        // Rows come in id order, so among several rows with the same title the lowest id wins.
        if (!target || seen[which])
            continue;
        seen[which] = true;
        for (int i = 0; i < 3; ++i)
            target[i] = rs.value(row, i + 1);
    }
}

int ShownArmingState(const TObjectStateInput& in) {
    const bool shared = in.MainSubOpenClose.toString().trimmed() == QLatin1String("Yes");
    // Seek state 0 hides ObjectState behind 0, unknown; any other seek state lets it through.
    const int seek = IntOf(shared ? in.MainSeekState : in.OpenCloseSeekState);
    return seek != 0 ? IntOf(in.ObjectState) : 0;
}

int ShownWorkControlStatus(const TObjectStateInput& in) {
    const QString shared = in.MainSubOpenClose.toString().trimmed();
    if (shared == QLatin1String("Yes")) {
        // Seek states 0 and 1 both give 2, unknown, while ShownArmingState hides its value for 0
        // alone. With seek state 1 the arming state is therefore shown and the status is not.
        const int mainSeek = IntOf(in.MainSeekState);
        if (mainSeek == 0 || mainSeek == 1)
            return 2;
        return IntOf(in.ObjectStatus);
    }
    if (shared == QLatin1String("No")) {
        const int seek = IntOf(in.OpenCloseSeekState);
        return seek != 0 && seek != 1 ? IntOf(in.ObjectStatus) : 2;
    }
    // With neither "Yes" nor "No" the seek states play no part.
    return IntOf(in.ObjectStatus);
}

TStateBox ArmingStateBox(const TObjectStateTexts& t, int state) {
    // 1 open, 2 closed, 0 unknown: the first, second and third of the station's names.
    switch (state) {
    case 1:
        return Box(t.ObjectStateColorName[0], t.Colors.ObjectStateColor[0]);
    case 2:
        return Box(t.ObjectStateColorName[1], t.Colors.ObjectStateColor[1]);
    case 0:
        return Box(t.ObjectStateColorName[2], t.Colors.ObjectStateColor[2]);
    default:
        return {};
    }
}

TStateBox WorkControlStatusBox(const TObjectStateTexts& t, int status) {
    // 1 good, 0 bad, 2 unknown.
    switch (status) {
    case 1:
        return Box(t.ObjectStatusColorName[0], t.Colors.ObjectStatusColor[0]);
    case 0:
        return Box(t.ObjectStatusColorName[1], t.Colors.ObjectStatusColor[1]);
    case 2:
        return Box(t.ObjectStatusColorName[2], t.Colors.ObjectStatusColor[2]);
    default:
        return {};
    }
}

TStateBox GuardStateBox(const TObjectStateTexts& t, const QVariant& guard) {
    // A null guard state counts as 0 and takes the first name and colour.
    const int state = IntOf(guard);
    if (state < 0 || state > 2)
        return {};
    return Box(t.ReacToEachEventColorNames[state], t.Colors.ReacToEachEventColor[state]);
}

// ---------------------------------------------------------------- object types

void TObjectTypesPart::Load(sql::Connection& db, qint64 objectId) {
    FStored.clear();
    // For an id of 0 or less nothing is read and both lists end up empty.
    if (objectId > 0) {
        const sql::ResultSet rs = db.queryFirst(
            QStringLiteral("SELECT id, typeid FROM objecttypes WHERE objectid = :obid"),
            {{QStringLiteral("obid"), objectId}}, {}, QStringLiteral("MSObjectTypesQuery"));
        for (int row = 0; row < rs.rowCount(); ++row)
            FStored << rs.value(row, 1).toLongLong();
    }
    FChecked = FStored;
    FChanged = false;
}

void TObjectTypesPart::SetChecked(const QList<qint64>& typeIds) {
    FChecked = typeIds;
    // Set even when the new list equals the stored one.
    FChanged = true;
}

void TObjectTypesPart::Write(sql::Connection& db, qint64 objectId) {
    if (objectId <= 0)
        return;
    const QString component = QStringLiteral("MSTmpQuery");
    // The old rows go first, so types no longer in FChecked disappear. FStored and FChanged stay
    // untouched here: until Written is called, Discard still goes back to the former list.
    db.exec(QStringLiteral("DELETE FROM objecttypes WHERE objectid = :objectid"),
            {{QStringLiteral("objectid"), objectId}}, {}, component);
    for (qint64 type : std::as_const(FChecked))
        db.exec(QStringLiteral("INSERT INTO objecttypes (objectid, typeid) VALUES (:objectid, "
                               ":typeid)"),
                {{QStringLiteral("objectid"), objectId}, {QStringLiteral("typeid"), type}}, {},
                component);
}

void TObjectTypesPart::Discard() {
    FChecked = FStored;
    FChanged = false;
}

void TObjectTypesPart::Written() {
    FStored = FChecked;
    FChanged = false;
}
