#pragma once
// The event-description templates on a desk of the objects' station: the desk's session, main
// connection and server link (the monitoring-server stand-in on loopback), the descriptions of
// two objects, the card's events page, and the template dialogs played by the test.
#include "EventsFixture.h"
#include "EventsExamplesFrm.h"
#include "ui_EventDescriptionFrm.h"
#include "ui_EventsCopyFrm.h"
#include "ui_EventsExampleFrm.h"
#include "ui_EventsExamplesFrm.h"

#include <QApplication>
#include <QRadioButton>

#include <deque>

namespace event_templates_fixture {

// Types over the edit and leaves it, as the operator does.
inline void Retype(QLineEdit* edit, const QString& text) {
    // Typing goes to a window on screen.
    if (!edit->window()->isVisible())
        edit->window()->show();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Inserted as typed: the key simulation knows no letters beyond ASCII.
    edit->insert(text);
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &left);
}

inline void Choose(QComboBox* combo, const QString& text) {
    const int at = combo->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    combo->setCurrentIndex(at);
    emit combo->activated(at);
}

// The editor: a pair typed in, then OK.
inline void TypePair(TEventDescriptionFrm& dialog, const QString& value, const QString& name) {
    Ui::TEventDescriptionFrm* ui = dialog.Form();
    Retype(ui->ClasificatorEdt, QStringLiteral("E"));
    Retype(ui->ValueEdt, value);
    Retype(ui->ZoneNrEdt, QStringLiteral("001"));
    Choose(ui->ReactionCmb, QStringLiteral("Gaisras"));
    Retype(ui->NameEdt, name);
    Retype(ui->RClasificatorEdt, QStringLiteral("R"));
    Retype(ui->RValueEdt, value);
    Retype(ui->RZoneNrEdt, QStringLiteral("001"));
    Choose(ui->RReactionCmb, QStringLiteral("Apsauga"));
    Retype(ui->RNameEdt, name + QStringLiteral(" atstatytas"));
    QTest::mouseClick(ui->OkBtn, Qt::LeftButton);
}

struct TemplatesDesk {
    EventsCard card;
    TScriptedDialog<TEventsExamplesFrm> lists;
    TScriptedDialog<TEventsExampleFrm> templates;
    TScriptedDialog<TEventsCopyFrm> copies;
    std::unique_ptr<TEventTemplatesRunner> runner;
    std::deque<int> answers; // the answers to Yes/No questions, in order (else Yes)
    QStringList questions;   // the Yes/No questions asked
    int received = 0;        // the server's lines before the test's steps

    bool start(quint32 permissions = Rights({3, 4, 7, 8})) {
        if (!card.start(permissions))
            return false;
        runner = std::make_unique<TEventTemplatesRunner>(
            card.desk.session, card.desk.module.get(), &lists,
            TEventTemplateDialogs{&templates, &card.dialogs, &copies});
        card.tab->Templates.Connect(runner.get());
        card.desk.boxes.Answer = [this](const TShownMessage& m) {
            card.desk.messages << m.Text;
            if (!(m.Buttons & mbYes))
                return int(mrOk);
            questions << m.Text;
            if (answers.empty())
                return int(mrYes);
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        received = int(card.desk.server->received().size());
        return true;
    }
    sql::Connection& db() { return card.desk.db(); }
    QStringList& messages() { return card.desk.messages; }
    int count(const QString& statement, const sql::Params& params = {}) {
        return ObjectsStation::Scalar(db(), statement, params).toInt();
    }

    // A template with a pair (E 130 001 / R 130 001, the restore forwarded over TCP) and a
    // single description (E 144 000): rows 100, 101 and 102.
    qint64 addTemplate(const QString& name, bool withRows = true) {
        db().exec(QStringLiteral("INSERT INTO eventsexamples (name) VALUES (:n) SET :id = "
                                 "SCOPE_IDENTITY()"),
                  {{"n", name}});
        const qint64 id = db().outputs().value(QStringLiteral("id")).toLongLong();
        if (withRows) {
            db().exec(QStringLiteral(
                          "INSERT INTO eventsdescription (Id, objectnr, exampleid, name, "
                          "clasificator, value, zonenr, reaction, relationID, isRestoreEvent, "
                          "window, sound, SendSMS) VALUES "
                          "(100, -1, :t, 'Gaisras', 'E', '130', '001', 101, 101, 0, 'Yes', 'Yes', "
                          "'No'), "
                          "(101, -1, :t, 'Gaisras atstatytas', 'R', '130', '001', 101, 100, 1, "
                          "'No', 'No', 'No'), "
                          "(102, -1, :t, 'Sabotažas', 'E', '144', '000', 102, -1, 0, 'No', 'No', "
                          "'No')"),
                      {{"t", id}});
            db().exec(QStringLiteral("INSERT INTO tcpforwards (host_id, desc_id) VALUES (1, 101)"));
        }
        return id;
    }
    // The template's rows as "code name [-> partner's code] [r]", sorted.
    QStringList rowsOf(qint64 templateId) {
        const sql::ResultSet rs = db().queryFirst(
            QStringLiteral("SELECT d.clasificator + ' ' + d.value + ' ' + d.zonenr + ' ' + d.name "
                           "+ ISNULL(' -> ' + p.clasificator + ' ' + p.value + ' ' + p.zonenr, "
                           "''), d.isRestoreEvent FROM eventsdescription d LEFT JOIN "
                           "eventsdescription p ON p.Id = d.relationID WHERE d.exampleid = :t"),
            {{"t", templateId}});
        QStringList rows;
        for (int r = 0; r < rs.rowCount(); ++r)
            rows << rs.value(r, 0).toString() +
                        (rs.value(r, 1).toBool() ? QStringLiteral(" r") : QString());
        rows.sort();
        return rows;
    }
    // The template notices the server received since the test began, each as its name and
    // argument (the link puts a six-digit sequence number before the argument). A notice sent
    // after them marks the end: the link keeps the order.
    QStringList notices() {
        const qint64 markerId = 900000 + ++markers;
        const auto isMarker = [&](const QString& line) {
            return line.startsWith(QLatin1String("ReloadObjectDesc_")) &&
                   line.endsWith(QString::number(markerId));
        };
        card.desk.module->SendReloadObjectDesc(markerId);
        const bool came = QTest::qWaitFor([&] {
            const QStringList all = card.desk.server->received();
            return std::any_of(all.begin(), all.end(), isMarker);
        });
        if (!came)
            return {QStringLiteral("the marker did not come")};
        QStringList lines;
        const QStringList all = card.desk.server->received();
        for (int i = received; i < all.size() && !isMarker(all[i]); ++i) {
            const QString name = all[i].section(u'_', 0, 0);
            if (name.endsWith(QLatin1String("EventDescriptionExample")))
                lines << name + u'_' + all[i].section(u'_', 1).mid(6);
        }
        return lines;
    }
    int markers = 0;
    // Every stored row that a template edit could touch, to see that nothing moved.
    QStringList everything() {
        QStringList rows = Everything(db());
        const sql::ResultSet rs = db().queryFirst(
            QStringLiteral("SELECT id, name FROM eventsexamples ORDER BY id"));
        for (int r = 0; r < rs.rowCount(); ++r)
            rows << rs.value(r, 0).toString() + u' ' + rs.value(r, 1).toString();
        const sql::ResultSet d = db().queryFirst(QStringLiteral(
            "SELECT Id, objectnr, exampleid, name, relationID, isRestoreEvent FROM "
            "eventsdescription ORDER BY Id"));
        for (int r = 0; r < d.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells << d.value(r, c).toString();
            rows << cells.join(u'|');
        }
        return rows;
    }
};

// The grid's first column, in its order.
inline QStringList Column(const QAbstractItemModel* model, int column = 0) {
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

inline bool SelectText(QTableView* grid, const QString& text) {
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == text) {
            grid->setCurrentIndex(grid->model()->index(r, 0));
            return true;
        }
    return false;
}

} // namespace event_templates_fixture

using namespace event_templates_fixture;
