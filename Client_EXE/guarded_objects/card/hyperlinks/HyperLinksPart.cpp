/*
 * Keeps two copies of a row's links, FStored as last read or written and FRows as edited; Discard
 * copies the first over the second, Written the second over the first, and both emit Changed.
 */
#include "HyperLinksPart.h"

TTableEditDescription THyperLinksPart::Description() {
    TTableEditDescription how;
    how.Name = QStringLiteral("EditHyperlinksFrm");
    how.SelectSQL = QStringLiteral("SELECT * FROM objectHyperLinks WHERE objectID = :id");
    how.Table = QStringLiteral("objectHyperLinks");
    how.MasterKeyField = QStringLiteral("objectID");
    how.RequireAllFields = true;
    return how;
}

void THyperLinksPart::Load(sql::Connection& db, qint64 objectId) {
    FObjectId = objectId;
    FStored.Load(db, Description().SelectSQL, objectId > 0 ? QVariant(objectId) : QVariant());
    FRows = FStored;
    emit Changed();
}

void THyperLinksPart::SetRows(const TTableEditRows& rows) {
    FRows = rows;
    emit Changed();
}

// The id is just noted here. FStored stays as it was until Written, so a Discard in between still
// brings back the old links.
void THyperLinksPart::Write(sql::Connection& db, qint64 objectId) {
    FRows.Write(db, Description(), objectId);
    FWrittenId = objectId;
}

void THyperLinksPart::Discard() {
    FRows = FStored;
    emit Changed();
}

void THyperLinksPart::Written() {
    FRows.Written();
    FStored = FRows;
    FObjectId = FWrittenId;
    emit Changed();
}
