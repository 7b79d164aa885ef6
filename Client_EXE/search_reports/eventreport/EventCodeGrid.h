#pragma once

#include "ReportEventLists.h"

#include <QTableWidget>

// A list of event codes (the codes a report includes or excludes): one code a row and a last
// row in which the operator types a new one ("E 130 001", "?" for any character). Delete
// removes the selected rows without a question.
class TEventCodeGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TEventCodeGrid(QWidget* parent = nullptr);

    void SetCodes(const QList<TEventCodeRow>& codes);
    QList<TEventCodeRow> Codes() const { return FCodes; }
    // False, and nothing added, when the text is no code.
    bool AddCodeText(const QString& typed);
    void RemoveSelected();
    // The text of the row for a new code.
    void SetNewRowText(const QString& text);

signals:
    void CodesChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Render();
    void ItemChanged(QTableWidgetItem* item);

    QList<TEventCodeRow> FCodes;
    QString FNewRowText;
    bool FRendering = false;
};
