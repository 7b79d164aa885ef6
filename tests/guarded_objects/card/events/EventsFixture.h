#pragma once
// The event descriptions' tests: a station with descriptions of two objects (pairs, wildcards,
// a TCP forward), the stored pairs read back by their codes, and the events page of a desk's
// card.
#include "EventDescriptionFrm.h"
#include "EventDescriptionsTab.h"
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace events_fixture {

// Object 1: a pair (forwarded over TCP on its restore side, the restore waited for half an
// hour), a wildcard code without partner, two codes around it; object 4: one description.
void AddDescriptions(sql::Connection& db) {
    const char* const script[] = {
        "INSERT INTO reactions (id, name) VALUES (101, 'Gaisras'), (102, 'Apsauga')",
        "INSERT INTO smsmessages (ID, Name, Text) VALUES (201, 'Ryšys', 'Nėra ryšio')",
        "INSERT INTO tcpforwardhosts (id, name, ip, port) VALUES (1, 'Centras', '127.0.0.1', 9000)",
        "INSERT INTO eventsdescription (Id, objectnr, exampleid, name, clasificator, value, "
        "zonenr, window, sound, reaction, relationID, isRestoreEvent, seekRestore, expireAfter, "
        "SMSid, SendSMS) VALUES "
        "(1, 1, -1, 'Gaisras zonoje', 'E', '130', '001', 'Yes', 'Yes', 101, 2, 0, 'No', NULL, "
        "NULL, 'No'), "
        "(2, 1, -1, 'Gaisras atstatytas', 'R', '130', '001', 'No', 'No', 101, 1, 1, 'Yes', "
        "'1899-12-30 00:30:00', NULL, 'No'), "
        "(3, 1, -1, 'Bet kuri zona', 'E', '1_3', '___', 'Yes', 'No', 102, -1, 0, 'No', NULL, "
        "NULL, 'No'), "
        "(4, 1, -1, 'Dvylika', 'E', '012', '001', 'No', 'No', 102, NULL, 0, 'No', NULL, NULL, "
        "'No'), "
        "(5, 1, -1, 'Keturiolika', 'E', '014', '001', 'No', 'No', 102, -1, 0, 'No', NULL, 201, "
        "'Yes'), "
        "(6, 4, -1, 'Vaistinė', 'E', '130', '002', 'Yes', 'Yes', 101, -1, 0, 'No', NULL, NULL, "
        "'No')",
        "INSERT INTO tcpforwards (host_id, desc_id) VALUES (1, 2)",
    };
    for (const char* statement : script)
        db.exec(QString::fromUtf8(statement));
}

// The object's descriptions as stored, "code name -> partner's code (restore)" by code, the
// partner named by its code, so that pairs read the same whatever ids they got.
QStringList StoredPairs(sql::Connection& db, qint64 objectId) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT d.clasificator + ' ' + d.value + ' ' + d.zonenr, d.name, "
                       "p.clasificator + ' ' + p.value + ' ' + p.zonenr, d.isRestoreEvent, "
                       "(SELECT COUNT(*) FROM tcpforwards f WHERE f.desc_id = d.Id), d.SendViaTCP "
                       "FROM eventsdescription d LEFT JOIN eventsdescription p ON p.Id = "
                       "d.relationID WHERE d.objectnr = :id"),
        {{QStringLiteral("id"), objectId}});
    QStringList rows;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QString line = rs.value(r, 0).toString() + u' ' + rs.value(r, 1).toString();
        if (!rs.value(r, 2).isNull())
            line += QStringLiteral(" -> ") + rs.value(r, 2).toString();
        if (rs.value(r, 3).toBool())
            line += QStringLiteral(" (restore)");
        if (rs.value(r, 4).toInt() > 0)
            line += QStringLiteral(" tcp");
        rows << line;
    }
    rows.sort();
    return rows;
}

// Every stored row of the objects' descriptions and forwards, to see that nothing moved.
QStringList Everything(sql::Connection& db) {
    QStringList rows = StoredPairs(db, 1);
    rows << StoredPairs(db, 4);
    rows << ObjectsStation::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM tcpforwards"))
                .toString();
    rows << ObjectsStation::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM eventsdescription"))
                .toString();
    return rows;
}

const QStringList StoredOne{
    "E 012 001 Dvylika",       "E 014 001 Keturiolika",
    "E 130 001 Gaisras zonoje -> R 130 001", "E 1_3 ___ Bet kuri zona",
    "R 130 001 Gaisras atstatytas -> E 130 001 (restore) tcp"};

// The codes the list shows, in its order.
QStringList ShownCodes(const QAbstractItemModel& model) {
    QStringList codes;
    for (int row = 0; row < model.rowCount(); ++row)
        codes << model.index(row, TEventDescriptionsPart::EventCodeColumn).data().toString();
    return codes;
}

TEventDescription NewRow(const QString& c, const QString& v, const QString& z,
                         const QString& name) {
    TEventDescription row;
    row.ObjectNr = 1;
    row.Clasificator = c;
    row.Value = v;
    row.ZoneNr = z;
    row.Name = name;
    row.Reaction = 101;
    return row;
}

// A part whose write fails, after the descriptions' part has written its rows.
class TFailingPart : public IObjectEditPart {
public:
    bool HasChanges() const override { return true; }
    void Write(sql::Connection&, qint64) override {
        throw std::runtime_error("the disk is full");
    }
    void Discard() override {}
};

// The events page of a desk's card.
struct EventsCard {
    ObjectsDesk desk;
    TScriptedDialog<TEventDescriptionFrm> dialogs;
    TEventDescriptionsTab* tab = nullptr;
    QTableView* grid = nullptr;
    QPushButton* newBtn = nullptr;
    QPushButton* changeBtn = nullptr;
    QPushButton* deleteBtn = nullptr;
    QAction* deleteAll = nullptr;

    bool start(quint32 permissions = Rights({3, 4, 7, 8})) {
        if (!desk.start(permissions))
            return false;
        desk.session.SetLoggedIn(true);
        AddDescriptions(desk.db());
        tab = desk.card()->findChild<TEventDescriptionsTab*>();
        if (!tab)
            return false;
        tab->SetDialogs(&dialogs);
        grid = tab->findChild<QTableView*>(QStringLiteral("EventsDbg"));
        newBtn = tab->findChild<QPushButton*>(QStringLiteral("NewBt1"));
        changeBtn = tab->findChild<QPushButton*>(QStringLiteral("ChangeBt1"));
        deleteBtn = tab->findChild<QPushButton*>(QStringLiteral("DeleteBt1"));
        deleteAll = tab->findChild<QAction*>(QStringLiteral("deleteAllPmi"));
        return grid && newBtn && changeBtn && deleteBtn && deleteAll;
    }
    Ui::TObjectFra* ui() const { return desk.card()->Form(); }
    bool show(const QString& id) { return desk.showOnPage(id, ui()->EventsSht); }
    void select(const QString& code) {
        const QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == code)
                grid->setCurrentIndex(model->index(row, 1));
    }
    QStringList apply() {
        const int from = desk.server->received().size();
        QTest::mouseClick(ui()->ApplyBtn, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return desk.objectNotices(from).contains("ObjectEdited_"); }))
            return {};
        return desk.objectNotices(from);
    }
};

} // namespace events_fixture

using namespace events_fixture;
