/*
 * Keeps an object's pictures in memory with their pending changes and writes those changes to the
 * objectimages table on request. Load fills the rows, the editing methods change them by key, and
 * Write sends deletes, updates and inserts in that order. Write does not settle the pending state:
 * Written must follow it to make the rows the stored ones, while Discard goes back to the rows
 * last stored. Both then emit Reset so that a view can fill itself again.
 */
#include "ObjectPicturesPart.h"

namespace {

const QString Component = QStringLiteral("MSObjectImagesQuery");

QString YesNo(bool yes) {
    return yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Gives the key of the first marked picture, or 0 when none is marked; 0 therefore has to stay
// free as a key.
qint64 DefaultOf(const QList<TObjectPicture>& pictures) {
    for (const TObjectPicture& picture : pictures)
        if (picture.Default)
            return picture.Key;
    return 0;
}

} // namespace

void TObjectPicturesPart::Load(sql::Connection& db, qint64 objectId) {
    QList<TObjectPicture> pictures;
    // A row without an id skips the query, yet its empty list still counts as loaded.
    if (objectId > 0) {
        const sql::ResultSet rs = db.queryFirst(
            QStringLiteral("SELECT Id, imagename, image, defaultimage FROM objectimages WHERE "
                           "objectid = :id ORDER BY Id"),
            {{QStringLiteral("id"), objectId}}, {}, Component);
        for (int row = 0; row < rs.rowCount(); ++row) {
            TObjectPicture picture;
            picture.Id = rs.value(row, QStringLiteral("Id")).toLongLong();
            picture.Name = rs.value(row, QStringLiteral("imagename")).toString();
            picture.Image = rs.value(row, QStringLiteral("image")).toByteArray();
            // Case and surrounding spaces are ignored, so "yes " marks a default; another text or
            // a NULL does not.
            picture.Default = rs.value(row, QStringLiteral("defaultimage"))
                                  .toString()
                                  .trimmed()
                                  .compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
            pictures << picture;
        }
    }
    FRows.Load(pictures);
    FObjectId = objectId;
    FLoaded = true;
}

void TObjectPicturesPart::Forget() {
    FRows.Clear();
    FObjectId = 0;
    FLoaded = false;
}

qint64 TObjectPicturesPart::DefaultKey() const {
    if (const qint64 key = DefaultOf(Pictures()))
        return key;
    return Pictures().isEmpty() ? 0 : Pictures().first().Key;
}

qint64 TObjectPicturesPart::Add(const QString& name, const QByteArray& jpeg) {
    TObjectPicture picture;
    picture.Name = name;
    picture.Image = jpeg;
    return FRows.Add(picture);
}

void TObjectPicturesPart::Change(qint64 key, const QString& name, const QByteArray& jpeg) {
    const TObjectPicture* now = FRows.Find(key);
    if (!now)
        return;
    // Starting from a copy keeps the Id, the Key and the default mark, so the change is still tied
    // to the same table row.
    TObjectPicture picture = *now;
    picture.Name = name;
    picture.Image = jpeg;
    FRows.Change(key, picture);
}

void TObjectPicturesPart::Remove(qint64 key) {
    FRows.Remove(key);
}

void TObjectPicturesPart::SetDefault(qint64 key) {
    if (!FRows.Find(key))
        return;
    for (TObjectPicture picture : Pictures()) {
        const bool mark = picture.Key == key;
        // Only pictures whose mark really differs are changed. Moving the mark from the first of
        // five pictures to the third changes two of them and leaves three alone.
        if (picture.Default != mark) {
            picture.Default = mark;
            FRows.Change(picture.Key, picture);
        }
    }
}

// Needs the id of a row that exists in the table, since new pictures refer to it; with 0 or less
// nothing is written.
void TObjectPicturesPart::Write(sql::Connection& db, qint64 objectId) {
    if (objectId <= 0)
        return;
    const auto changes = FRows.Changes();
    for (qint64 id : changes.Deleted)
        db.exec(QStringLiteral("DELETE FROM objectimages WHERE Id = :id"),
                {{QStringLiteral("id"), id}}, {}, Component);
    for (const TObjectPicture& picture : changes.Updated)
        db.exec(QStringLiteral("UPDATE objectimages SET imagename = :name, image = :image, "
                               "defaultimage = :default WHERE Id = :id"),
                {{QStringLiteral("name"), picture.Name},
                 {QStringLiteral("image"), picture.Image},
                 {QStringLiteral("default"), YesNo(picture.Default)},
                 {QStringLiteral("id"), picture.Id}},
                {}, Component);
    // Holds the table id of the marked picture. A picture not yet written has Id 0 here, and the
    // insert loop below supplies its real id.
    qint64 defaultId = 0;
    for (const TObjectPicture& picture : Pictures())
        if (picture.Default)
            defaultId = picture.Id;
    for (const TObjectPicture& picture : changes.Inserted) {
        db.exec(QStringLiteral("INSERT INTO objectimages (objectid, imagename, image, "
                               "defaultimage) VALUES (:objectid, :name, :image, :default)"),
                {{QStringLiteral("objectid"), objectId},
                 {QStringLiteral("name"), picture.Name},
                 {QStringLiteral("image"), picture.Image},
                 {QStringLiteral("default"), YesNo(picture.Default)}},
                {}, Component);
        // Read straight after its insert, before the next one produces another identity, and then
        // paired with the picture's key.
        const qint64 id =
            db.queryFirst(QStringLiteral("SELECT SCOPE_IDENTITY() AS id"), {}, {}, Component)
                .value(0, 0)
                .toLongLong();
        FRows.Inserted(picture.Key, id);
        if (picture.Default)
            defaultId = id;
    }
    // One default per row: the mark the operator set clears every other, read or not.
    if (defaultId && DefaultOf(Pictures()) != DefaultOf(FRows.Stored()))
        db.exec(QStringLiteral("UPDATE objectimages SET defaultimage = 'No' WHERE objectid = "
                               ":objectid AND Id <> :id"),
                {{QStringLiteral("objectid"), objectId}, {QStringLiteral("id"), defaultId}}, {},
                Component);
    // Kept aside until Written, so FObjectId does not move to a new row's id when the save ends
    // without that call.
    FWrittenId = objectId;
}

void TObjectPicturesPart::Discard() {
    FRows.Discard();
    emit Reset(false);
}

// For a row that was new, FObjectId goes from 0 to the id just written, so the pictures count as
// belonging to the saved row. The signal comes last so that its receivers see the settled state.
void TObjectPicturesPart::Written() {
    FRows.Written();
    if (FWrittenId > 0)
        FObjectId = FWrittenId;
    FWrittenId = 0;
    emit Reset(true);
}
