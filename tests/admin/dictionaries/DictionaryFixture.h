#pragma once
// A copy of the demo station with the monitoring-server stand-in on loopback behind the
// connection module; the operator's answers to questions are played, the boxes recorded, and
// the lines the server got are counted.

#include "core/session/SessionFixture.h"

#include "DialogScript.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "SQLHelpers.h"
#include "TestTexts.h"

#include <QTest>

#include <deque>

constexpr TPermissionSet Codes(std::initializer_list<int> codes) {
    TPermissionSet set = 0;
    for (int c : codes)
        set |= TPermissionSet(1) << c;
    return set;
}

struct DictionaryFixture {
    SessionFixture f;
    QStringList shown;       // every box, as its text
    std::deque<int> answers; // the answers to questions, in order (then Yes)
    int barrier = 0;

    void setUp() {
        f.setUp();
        shown.clear();
        answers.clear();
        f.boxes.Answer = [this](const TShownMessage& m) {
            shown << m.Text;
            if (m.Buttons & mbYes) {
                if (answers.empty())
                    return int(mrYes);
                const int a = answers.front();
                answers.pop_front();
                return a;
            }
            return int(mrOk);
        };
        f.session->SetLoggedIn(true);
        f.session->SetPermissions(Codes({3}));
    }
    void tearDown() { f.tearDown(); }
    sql::Connection& db() { return f.db(); }

    QList<QVariantList> rows(const QString& select, const sql::Params& params = {}) {
        return db().queryFirst(select, params).rowLists();
    }
    QVariant scalar(const QString& select, const sql::Params& params = {}) {
        return f.scalar(select, params);
    }
    // Makes every change of the table fail, as a database that refuses the write would: on
    // this connection, or on every session when everywhere is set.
    void refuseWrites(const QString& table, bool everywhere = false) {
        for (const char* when : {"INSERT", "UPDATE", "DELETE"})
            db().nativeQuery(QStringLiteral("CREATE %3 TRIGGER refuse_%1_%2 BEFORE %2 ON %1 "
                                            "BEGIN SELECT RAISE(ABORT, 'write refused'); END")
                                 .arg(table, QLatin1String(when),
                                      everywhere ? QString() : QStringLiteral("TEMP")));
    }
    // The lines the server got that begin with prefix: every line sent before is in once a
    // barrier line sent after it has arrived.
    QStringList got(const QString& prefix) {
        const QString mark = QStringLiteral("DictionaryTestBarrier%1").arg(++barrier);
        f.module->SendCommand(mark);
        if (!f.serverGot(mark))
            return {QStringLiteral("(barrier lost)")};
        QStringList lines;
        for (const QString& line : f.server->received())
            if (line.startsWith(prefix))
                lines << line;
        return lines;
    }
};
