/*
 * Turns the parts of an object number from their stored form into editor text and back, and keeps
 * the ticked object types beside the card's row. The types live in two lists: Load fills both from
 * the database, SetChecked replaces only the checked one, and Write puts that one into the table.
 * Write leaves the change mark standing; Written or Discard clears it and makes the lists equal
 * again.
 */
#include "ObjectMainData.h"

#include "Helpers.h"
#include "Language.h"

// MaskPattern takes the blanks out before use, so "1A" and "?3" fit this mask. With the blanks
// left in, they would have to be typed as well.
const char* const ReceiverNrMask = "(\\d | [A-F] | [a-f] | [?]){2}";
const char* const LineNrMask = "(\\d | [A-F] | [a-f] | [?]){1}";
const char* const ObjectIdMask = "(\\d | [A-F] | [a-f])+";
const char* const FreeEventsMask = "[0-9]{0,2}";

QString MaskPattern(const char* mask) {
    QString pattern = QString::fromLatin1(mask);
    pattern.remove(u' ');
    return pattern;
}

QString NumberPartGetText(const QVariant& stored) {
    return stored.isNull() ? QString() : UnderscoresToQuestionMarks(stored.toString());
}

QVariant NumberPartSetText(const QVariant& stored, const QString& typed) {
    if (stored.isNull())
        return stored;
    return QuestionMarksToUnderscores(typed);
}

QString ObjectIdGetText(const QVariant& stored) {
    // A stored 2748 is shown as "ABC".
    return stored.isNull() ? QString() : QString::number(stored.toLongLong(), 16).toUpper();
}

bool ObjectIdFits(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok, 16);
    // The sign test is for "-0", which reads as 0 and would pass the range.
    return ok && id >= 0 && id <= MaxObjectId && !text.startsWith(u'-');
}

QString ObjectIdLimitMessage() {
    return Tr(QStringLiteral("ObjectIdOutOfRange"))
        .arg(ObjectIdDigits)
        .arg(QString::number(MaxObjectId, 16).toUpper());
}

QVariant ObjectIdSetText(const QVariant& stored, const QString& typed) {
    if (stored.isNull() || typed.trimmed().isEmpty() || !ObjectIdFits(typed))
        return stored;
    return typed.trimmed().toLongLong(nullptr, 16);
}

// ---------------------------------------------------------------- object types

void TObjectTypesPart::Load(sql::Connection& db, qint64 objectId) {
    FStored.clear();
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
    FChanged = true;
}

void TObjectTypesPart::Write(sql::Connection& db, qint64 objectId) {
    if (objectId <= 0)
        return;
    const QString component = QStringLiteral("MSTmpQuery");
    // All rows go before the ticked ones are inserted, so an unticked type needs no step of its
    // own and an empty list leaves the object without types.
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
    // From here a Discard returns to what was saved, not to what Load read.
    FStored = FChecked;
    FChanged = false;
}
