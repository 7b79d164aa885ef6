#pragma once
// Notes written on an event this operator does not hold (from the request dialog): the
// event's notes, the note templates and the new note. A note is written only while the event
// is still in the current database.

#include "sql/ResultSet.h"

#include <QVariant>
#include <QWidget>

namespace Ui {
class TaddNoteFram;
}
namespace sql {
class Connection;
}

class IOperatorMessages;

class TaddNoteFram : public QWidget {
    Q_OBJECT
public:
    explicit TaddNoteFram(QWidget* parent = nullptr);
    ~TaddNoteFram() override;

    // Set by the host before LoadNotes.
    qint64 EventId = 0;
    QVariant ObjectId; // null for an event without object
    QString UserName;
    QString EventsDbPrefix = QStringLiteral("nedu.dbo.");
    // The main connection (none: nothing is read or written).
    sql::Connection* Connection = nullptr;
    // What the operator is told (none: only logged).
    IOperatorMessages* Boxes = nullptr;

    // Reads the event's notes and the note templates.
    void LoadNotes();
    // Writes the note in the combo (typed or a template); also Enter in the combo or the
    // templates and a double click on a template.
    void NoTextBtnClick();
    // True while the event is in the current database; otherwise the inputs are disabled.
    bool CheckEventNotArchived();

    int NoteCount() const;
    QString NoteText(int row) const;

signals:
    // A note was written: the host tells the event's holder.
    void NoteAdded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    sql::Connection* Db() const;
    void FillTemplates();
    void ShowNotes(const sql::ResultSet& notes);
    void EmptyCombo();
    void TemplateClicked(int row);
    void TemplateScrolled(int row);
    // One statement: the row goes in only while the event is live. False when it did not.
    bool InsertNote(const QString& text);

    Ui::TaddNoteFram* ui;
    sql::ResultSet Templates;
    bool Composing = false;
};
