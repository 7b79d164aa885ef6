#pragma once

#include "ObjectEditSession.h"
#include "TableEditRows.h"

#include <QObject>

// The object row's hyperlinks in the card's edit: the links as stored, and the rows the
// hyperlink editor left, written by Apply and forgotten by Cancel.
class THyperLinksPart : public QObject, public IObjectEditPart {
    Q_OBJECT
public:
    // How the hyperlink editor edits objectHyperLinks.
    static TTableEditDescription Description();

    // The row's links (none for a row not stored yet).
    void Load(sql::Connection& db, qint64 objectId);
    qint64 ObjectId() const { return FObjectId; }
    const TTableEditRows& Rows() const { return FRows; }
    // The rows as the editor left them.
    void SetRows(const TTableEditRows& rows);

    bool HasChanges() const override { return FRows.HasChanges(); }
    void Write(sql::Connection& db, qint64 objectId) override;
    void Discard() override;
    void Written() override;

signals:
    // The links shown changed (read, edited, applied or cancelled).
    void Changed();

private:
    TTableEditRows FStored;
    TTableEditRows FRows;
    qint64 FObjectId = 0;
    qint64 FWrittenId = 0;
};
