#pragma once
// A desk's card turned to one of its pages, with the generated-events templates and the
// drivers' reaction time ranges of the tests on its station.
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"

#include <QSplitter>

// Templates 1 "Apžiūra" (events 10, 11) and 2 "Patikra" (event 20); object 1 uses template 1,
// its subgroup 2 template 2. Object 1 has the ranges "Diena" (the default) and "Naktis".
inline void AddGeneratedData(sql::Connection& db) {
    const char* const script[] = {
        "INSERT INTO generatedeventsexamples (id, name) VALUES (1, 'Apžiūra'), (2, 'Patikra')",
        "INSERT INTO generatedevents (id, exampleid, classificator, event, zone, name) VALUES "
        "(10, 1, 'E', '401', '001', 'Ekipažo apžiūra'), (11, 1, 'E', '602', '000', "
        "'Rankinis testas'), (20, 2, 'R', '130', '002', 'Patikra vietoje')",
        "UPDATE objects SET generatedeventsexample = 1 WHERE Id = 1",
        "UPDATE objects SET generatedeventsexample = 2 WHERE Id = 2",
        "INSERT INTO driverReactionTimes (objectDbId, rangeName, rangeStart, rangeEnd, "
        "reactionTime, isDefault) VALUES (1, 'Diena', '08:00:00', '18:00:00', 15, 'Yes'), "
        "(1, 'Naktis', '18:00:00', '08:00:00', 30, 'No')",
    };
    for (const char* statement : script)
        db.exec(QString::fromUtf8(statement));
}

struct PageCard {
    ObjectsDesk desk;

    bool start(quint32 permissions = Rights({3, 4, 7, 8})) {
        if (!desk.start(permissions))
            return false;
        // Logged in: an operator without "Change objects settings" keeps what his rights allow.
        desk.session.SetLoggedIn(true);
        AddGeneratedData(desk.db());
        return true;
    }
    Ui::TObjectFra* ui() const { return desk.card()->Form(); }
    template <class T>
    T* find(const char* name) const {
        return desk.card()->findChild<T*>(QLatin1String(name));
    }
    // The card on screen with the row, turned to the page.
    bool show(const QString& id, QWidget* page, bool readOnly = false) {
        return desk.showOnPage(id, page, readOnly);
    }
    // Apply, and the object notices it sent.
    QStringList apply() {
        const int from = desk.server->received().size();
        QTest::mouseClick(ui()->ApplyBtn, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return desk.objectNotices(from).contains("ObjectEdited_"); }))
            return {};
        return desk.objectNotices(from);
    }
    void cancel() {
        desk.answer = mrYes;
        QTest::mouseClick(ui()->CancelBtn, Qt::LeftButton);
    }
    // The card wide, as an operator drags it.
    void widen() {
        if (auto* splitter = desk.frame->findChild<QSplitter*>(QStringLiteral("Splitter1")))
            splitter->setSizes({400, 700});
    }
};
