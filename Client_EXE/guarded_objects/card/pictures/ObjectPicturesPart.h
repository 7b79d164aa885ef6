#pragma once
// The pictures of the object card's row (site plans, photographs): a name, the picture as a JPEG
// stream and the mark of the one shown first. The operator's additions, replacements, deletions
// and the default mark wait here until Apply writes them with the row; Cancel forgets them.

#include "ObjectEditSession.h"
#include "PendingRows.h"

#include "sql/Connection.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

struct TObjectPicture {
    qint64 Id = 0;  // 0 until written
    qint64 Key = 0; // names the picture within the card
    QString Name;
    QByteArray Image; // JPEG stream
    bool Default = false;
    bool operator==(const TObjectPicture&) const = default;
};

class TObjectPicturesPart : public QObject, public IObjectEditPart {
    Q_OBJECT
public:
    // The name's room in the table.
    static constexpr int NameLength = 21;

    // The pictures of the row (none for a row not yet written: objectId <= 0), any pending
    // change dropped.
    void Load(sql::Connection& db, qint64 objectId);
    // A row was shown: nothing is known until its pictures are read.
    void Forget();
    bool Loaded() const { return FLoaded; }
    qint64 ObjectId() const { return FObjectId; }

    // The pictures as they stand with the pending changes, in the order read and added.
    const QList<TObjectPicture>& Pictures() const { return FRows.Rows(); }
    const TObjectPicture* Picture(qint64 key) const { return FRows.Find(key); }
    // The picture shown first: the one marked default, else the first; 0 with no picture.
    qint64 DefaultKey() const;

    // The operator's changes; each waits for Apply. Add returns the new picture's key.
    qint64 Add(const QString& name, const QByteArray& jpeg);
    // The name and the picture of one (its default mark stays).
    void Change(qint64 key, const QString& name, const QByteArray& jpeg);
    void Remove(qint64 key);
    // Marks the picture as the default and clears the mark of every other.
    void SetDefault(qint64 key);

    // IObjectEditPart
    bool HasChanges() const override { return FRows.HasChanges(); }
    // Deletes, updates and inserts the pictures; when the default changed, every other picture
    // of the row loses the mark, also one another operator marked meanwhile.
    void Write(sql::Connection& db, qint64 objectId) override;
    void Discard() override;
    void Written() override;

signals:
    // Cancel or Apply gave the pictures back as stored: after an Apply the new pictures have
    // their ids (and keys) and the order is kept.
    void Reset(bool written);

private:
    TPendingRows<TObjectPicture> FRows;
    qint64 FObjectId = 0;
    bool FLoaded = false;
    qint64 FWrittenId = 0;
};
