#pragma once
// The template dialogs on a copy of the demo station with the monitoring-server stand-in on
// loopback; the operator's boxes are answered from a queue and every text is the program's
// English one.

#include "core/session/SessionFixture.h"

#include "DialogScript.h"
#include "TestTexts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <deque>

struct TemplatesFixture {
    SessionFixture f;
    QStringList messages;    // every box shown
    std::deque<int> answers; // the answers to Yes/No questions, in order (else Yes)
    QStringList questions;   // the texts of the Yes/No questions

    void setUp() {
        f.setUp();
        f.boxes.Answer = [this](const TShownMessage& m) {
            messages << m.Text;
            if (!(m.Buttons & mbYes))
                return int(mrOk);
            questions << m.Text;
            if (answers.empty())
                return int(mrYes);
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        messages.clear();
        questions.clear();
        answers.clear();
    }
    void tearDown() { f.tearDown(); }

    sql::Connection& db() { return f.db(); }
    IOperatorMessages* boxes() { return &f.boxes; }
    int count(const QString& statement, const sql::Params& params = {}) {
        return f.scalar(statement, params).toInt();
    }
    // A guarded object of the test's own (number, name).
    void addObject(qint64 id, const QString& number, const QString& name) {
        db().exec(QStringLiteral("INSERT INTO objects (Id, name, obdindx, mainsubgroup) VALUES "
                                 "(:id, :name, :nr, 'Yes')"),
                  {{"id", id}, {"name", name}, {"nr", number}});
    }
    // The next insert into the table fails (a key refused by the station, say).
    void refuseInserts(const QString& table) {
        db().nativeQuery(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN "
                                        "SELECT RAISE(ABORT, 'insert refused'); END")
                             .arg(table));
    }
    // The lines the server received that begin with the prefix.
    QStringList sent(const QString& prefix) const {
        QStringList lines;
        for (const QString& line : f.server->received())
            if (line.startsWith(prefix))
                lines << line;
        return lines;
    }
};

// The grid row whose first column shows the text becomes current.
inline bool SelectRow(QTableView* grid, const QString& text) {
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == text) {
            grid->setCurrentIndex(grid->model()->index(r, 0));
            return true;
        }
    return false;
}

// Typing into an edit as the operator does (the edit's own signals follow).
inline void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    edit->del();
    edit->insert(text);
    edit->setModified(true);
    emit edit->editingFinished();
}
