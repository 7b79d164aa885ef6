// The technicians dialog: technicians with their checks, the objects each may see (numbers with
// wildcards, time limits, expired grants), the history, one transaction at OK, and the server's
// reload after a stored change only.
#include "DictionaryFixture.h"

#include "TechniciansRunner.h"
#include "techniciansFrm.h"
#include "ui_techniciansFrm.h"

#include <QListWidget>
#include <QTableWidget>

// Drives the technicians dialog against a test database and checks both what it shows and which
// rows it leaves. Stored technicians and grants are inserted with plain SQL before the dialog is
// built, because FormShow is what fills its lists. Most tests build the dialog and call FormShow
// and the button handlers themselves; the two about the server's reload go through the program's
// runner, with a scripted dialog whose Play does the operator's part. The dialog holds the changes
// until OkBtnClick, so tables are compared after it or after a reject. Message boxes gather in the
// shared fixture's list, in the order shown.
class TestTechnicians : public QObject {
    Q_OBJECT
    DictionaryFixture F;

    // Inserts an active technician and returns the new id, which the batch hands back as the named
    // output "id" through SCOPE_IDENTITY. The login has to differ between technicians of one test;
    // the stored password is the same for all of them.
    qint64 addTechnician(const QString& name, const QString& login) {
        F.db().exec(QStringLiteral("INSERT INTO technicians (name, username, password, active, "
                                   "active2) VALUES (:n, :l, :p, 1, 0) SET :id = SCOPE_IDENTITY()"),
                    {{"n", name}, {"l", login}, {"p", QStringLiteral("c2VjcmV0")}});
        return F.db().outputs().value(QStringLiteral("id")).toLongLong();
    }
    // Writes a grant straight to the table, past the dialog's checks. The end date alone decides
    // whether there is a limit: without a valid one the flag is 0, both dates are NULL and a given
    // start is ignored. Receiver and line are in their stored form, where "_" is the wildcard.
    void grant(qint64 tech, const QVariant& receiver, const QVariant& line, qint64 object,
               const QDateTime& from = {}, const QDateTime& until = {}) {
        const bool limited = until.isValid();
        F.db().exec(QStringLiteral("INSERT INTO technicianObjects (techid, receiver, line, "
                                   "objectid, limited_time, show_from, show_until) VALUES (:t, "
                                   ":r, :l, :o, :lim, :f, :u)"),
                    {{"t", tech},
                     {"r", receiver},
                     {"l", line},
                     {"o", object},
                     {"lim", limited ? 1 : 0},
                     {"f", limited ? QVariant(TechnicianDateText(from)) : QVariant()},
                     {"u", limited ? QVariant(TechnicianDateText(until)) : QVariant()}});
    }
    // Sorted by object number first, so expected rows follow the number and not the order in which
    // they were added.
    QList<QVariantList> grants(qint64 tech) {
        return F.rows(QStringLiteral("SELECT receiver, line, objectid, limited_time, show_from, "
                                     "show_until FROM technicianObjects WHERE techid = :t "
                                     "ORDER BY objectid, id"),
                      {{"t", tech}});
    }
    // A snapshot of both tables for comparing before and after, ordered by id so that equal
    // contents give equal lists. The time limits are not among the columns; a test about those
    // needs grants().
    QList<QVariantList> everything() {
        return F.rows(QStringLiteral("SELECT id, name, username, password, active FROM "
                                     "technicians ORDER BY id")) +
               F.rows(QStringLiteral("SELECT id, techid, receiver, line, objectid FROM "
                                     "technicianObjects ORDER BY id"));
    }
    // The index in the dialog's own list, which is what SelectTechnician takes. Tests look it up
    // by name and so do not depend on how the list is sorted. Gives -1 when no technician has the
    // name.
    int rowNamed(TtechniciansFrm& d, const QString& name) {
        for (int r = 0; r < d.Data().Technicians().size(); ++r)
            if (d.Data().Technicians().at(r).Name == name)
                return r;
        return -1;
    }
    // Fills in the page for a typed number but adds nothing; the caller follows with AddBtnClick.
    // A time limit is set between the two calls, as the choice goes back to no limit after an
    // addition.
    void typeGrant(TtechniciansFrm& d, const QString& receiver, const QString& line,
                   const QString& object) {
        d.ui->ObjectPgc->setCurrentWidget(d.ui->NewNumberSht);
        d.ui->ReceiverEdt->setText(receiver);
        d.ui->LineEdt->setText(line);
        d.ui->ObjectIdEdt->setText(object);
    }
    QStringList reloads() { return F.got(QStringLiteral("ReloadTechnicians")); }

private slots:
    // Qt Test calls init and cleanup around each test function and each data row, so rows added by
    // one case are gone for the next.
    void init() { F.setUp(); }
    void cleanup() { F.tearDown(); }

    // A new technician with three grants, written at OK through the program's runner: the
    // server reloads the technicians once, the history names the operator.
    void aNewTechnicianWithItsObjects() {
        // The operator is set before the runner starts, since the history read at the end must
        // carry this name.
        F.f.session->SetUserName(QStringLiteral("administrator"));
        F.f.session->SetUserId(QStringLiteral("1"));
        // Taken once, so that the dates typed into the dialog and those expected from the table
        // come from the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        TScriptedDialog<TtechniciansFrm> dialog;
        // Runs inside ShowTechnicians below, so the captured locals are still alive. A failing
        // QVERIFY or QCOMPARE in here leaves the lambda and not the test: the checks after the
        // runner still run.
        dialog.Play = [&](TtechniciansFrm& d) {
            d.NewBtnClick();
            d.ui->NameEdt->setText(QStringLiteral("Jonas Jonaitis"));
            d.ui->webLoginEdt->setText(QStringLiteral("jonas"));
            d.ui->PasswordEdt->setText(QStringLiteral("pa55"));
            d.ui->activeChk->setChecked(true);
            d.ui->TechnicianPgc->setCurrentWidget(d.ui->VisibleObjectsSht);
            // Receiver and line left empty: any receiver and line.
            typeGrant(d, QString(), QString(), QStringLiteral("1a2"));
            d.AddBtnClick();
            // The empty field now shows "?", the wildcard as the operator sees it; the table holds
            // it as "_".
            QCOMPARE(d.ui->ReceiverEdt->text(), QStringLiteral("?"));
            // For a time, the until date before the from date: the two change places.
            typeGrant(d, QStringLiteral("3"), QStringLiteral("?"), QStringLiteral("FF"));
            d.ui->showUntilRbt->setChecked(true);
            d.ui->visibleFromDtp->setDateTime(now.addDays(5));
            d.ui->visibleUntilDtp->setDateTime(now.addDays(1));
            d.AddBtnClick();
            QVERIFY(d.ui->noTimeLimitRbt->isChecked()); // back to the default
            // An object of the station, chosen from the list.
            d.ui->ObjectPgc->setCurrentWidget(d.ui->ExistingObjectSht);
            // Checked first because item(0) is null for an empty list.
            QVERIFY(d.ui->ObjectsLbx->count() > 0);
            QCOMPARE(d.ui->ObjectsLbx->item(0)->text(), QStringLiteral("1-1-100"));
            d.ui->ObjectsLbx->item(0)->setSelected(true);
            d.AddBtnClick();
            QCOMPARE(d.ui->VisibleObjectsDbg->rowCount(), 3);
            QVERIFY(d.OkBtnClick());
        };
        TTechniciansDialogRunner runner(*F.f.session, F.f.module.get(), &dialog);
        runner.ShowTechnicians();
        QVERIFY2(F.shown.isEmpty(), qPrintable(F.shown.join(u'\n')));
        // Looked up by login, as the id is given out at the save. With no such technician the
        // empty value turns into 0, which the next check catches.
        const qint64 id =
            F.scalar(QStringLiteral("SELECT id FROM technicians WHERE username = 'jonas'"))
                .toLongLong();
        QVERIFY(id > 0);
        // The column holds the Base64 form of what was typed, so the expected text is encoded the
        // same way.
        QCOMPARE(F.scalar(QStringLiteral("SELECT password FROM technicians WHERE id = :id"),
                          {{"id", id}}),
                 QVariant(QString::fromLatin1(QByteArray("pa55").toBase64())));
        const QList<QVariantList> rows = grants(id);
        QCOMPARE(rows.size(), 3);
        // The order is by number: FF is 255, 100 is 256 and 1A2 is 418, so the grant added second
        // comes first. Its line "?" is stored as "_".
        QCOMPARE(rows.at(0).mid(0, 4), (QVariantList{"3", "_", 0xFF, 1}));
        // Typed as from day 5 until day 1, stored as from day 1 until day 5.
        QCOMPARE(rows.at(0).at(4).toString(), TechnicianDateText(now.addDays(1)));
        QCOMPARE(rows.at(0).at(5).toString(), TechnicianDateText(now.addDays(5)));
        QCOMPARE(rows.at(1).mid(0, 4), (QVariantList{"1", "1", 0x100, 0}));
        QCOMPARE(rows.at(2).mid(0, 4), (QVariantList{"_", "_", 0x1A2, 0}));
        QVERIFY(rows.at(2).at(4).isNull() && rows.at(2).at(5).isNull());
        // One reload for the whole save, although a technician and three grants were written.
        QCOMPARE(reloads().size(), 1);
        // The database's history of the grants names the operator who made them.
        QCOMPARE(F.scalar(QStringLiteral("SELECT COUNT(*) FROM technicianObject_log WHERE "
                                         "[user] = 'administrator' AND forTechnician = "
                                         "'Jonas Jonaitis' AND action = 'Added'"))
                     .toInt(),
                 3);
    }

    // The checks in their order; the technician is kept as typed and nothing is written.
    void aTechnicianIsChecked_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // The password is missing here as well, yet the login message is expected: the login is
        // checked first.
        QTest::newRow("no log-in") << "" << "" << "loginNameMustNotBeEmpty";
        QTest::newRow("no password") << "petras" << "" << "loginPassMustNotBeEmpty";
        // Differs from the stored "onas" in case alone, so a login counts as taken whatever its
        // case. The password is filled in to get past the check before it.
        QTest::newRow("log-in taken") << "ONAS" << "x" << "webLoginAlreadyExists";
    }
    void aTechnicianIsChecked() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, message);
        // Ona has two parts: her login is the one already taken, and she is the technician the
        // dialog must refuse to move to.
        addTechnician(QStringLiteral("Ona"), QStringLiteral("onas"));
        const QList<QVariantList> before = everything();
        TtechniciansFrm d(F.db(), &F.f.boxes);
        d.FormShow();
        d.NewBtnClick();
        d.ui->NameEdt->setText(QStringLiteral("Petras"));
        d.ui->webLoginEdt->setText(login);
        d.ui->PasswordEdt->setText(password);
        // The place of the unfinished technician, to prove that the refused selection did not move
        // away from it.
        const int typed = d.CurrentTechnician();
        d.ui->TechnicianPgc->setCurrentWidget(d.ui->HistorySht);
        QVERIFY(!d.SelectTechnician(rowNamed(d, QStringLiteral("Ona"))));
        QCOMPARE(d.CurrentTechnician(), typed);
        // The history page was opened just before; the refusal brings back the page with the
        // fields to correct.
        QCOMPARE(d.ui->TechnicianPgc->currentWidget(), d.ui->TechnicianDataSht);
        QVERIFY(!d.OkBtnClick());
        // Exactly two messages for the page change, the refused selection and the refused OK
        // together.
        QCOMPARE(F.shown, (QStringList{Tr(message), Tr(message)}));
        QCOMPARE(d.ui->webLoginEdt->text(), login);
        QCOMPARE(everything(), before);
    }

    // Opening the visible objects takes away the grants whose time has passed (written at OK);
    // grants without a limit and those still running stay.
    void expiredGrantsGoWhenTheTabOpens() {
        const qint64 tech = addTechnician(QStringLiteral("Ona"), QStringLiteral("onas"));
        const QDateTime now = QDateTime::currentDateTime();
        // A full minute in the past, so the grant has surely expired when the page opens.
        grant(tech, "1", "1", 0x101, now.addDays(-10), now.addSecs(-60)); // expired
        grant(tech, "1", "1", 0x102, now.addDays(-10), now.addDays(1));
        grant(tech, "1", "1", 0x103);
        TtechniciansFrm d(F.db(), &F.f.boxes);
        d.FormShow();
        // All three are still listed before the page is opened. FormShow has made the sole
        // technician current, so no selection is needed.
        QCOMPARE(d.ui->VisibleObjectsDbg->rowCount(), 3);
        // Changing the page is what triggers the removal; no button is pressed.
        d.ui->TechnicianPgc->setCurrentWidget(d.ui->VisibleObjectsSht);
        QCOMPARE(d.ui->VisibleObjectsDbg->rowCount(), 2);
        // With 0x101 gone, 0x103 is the second row, and its third column shows the text for no
        // limit.
        QCOMPARE(d.ui->VisibleObjectsDbg->item(1, 2)->text(), Tr(QStringLiteral("noTimeLimit")));
        QCOMPARE(grants(tech).size(), 3); // nothing written yet
        QVERIFY(d.OkBtnClick());
        QCOMPARE(F.rows(QStringLiteral("SELECT objectid FROM technicianObjects WHERE techid = "
                                       ":t ORDER BY objectid"),
                        {{"t", tech}}),
                 (QList<QVariantList>{{0x102}, {0x103}}));
    }

    // One object once per technician; another technician may see it too.
    void theSameObjectTwiceIsRefused() {
        const qint64 ona = addTechnician(QStringLiteral("Ona"), QStringLiteral("onas"));
        const qint64 ada = addTechnician(QStringLiteral("Ada"), QStringLiteral("ada"));
        grant(ona, "_", "_", 0x2B);
        TtechniciansFrm d(F.db(), &F.f.boxes);
        d.FormShow();
        QVERIFY(d.SelectTechnician(rowNamed(d, QStringLiteral("Ona"))));
        d.ui->TechnicianPgc->setCurrentWidget(d.ui->VisibleObjectsSht);
        // The same grant written differently: "?" and an empty line both mean the stored "_", and
        // "2b" is the number 0x2B.
        typeGrant(d, QStringLiteral("?"), QString(), QStringLiteral("2b"));
        d.AddBtnClick();
        QCOMPARE(F.shown, QStringList{Tr(QStringLiteral("objectAlreadyExists"))});
        QCOMPARE(d.ui->VisibleObjectsDbg->rowCount(), 1);
        QVERIFY(d.SelectTechnician(rowNamed(d, QStringLiteral("Ada"))));
        typeGrant(d, QString(), QString(), QStringLiteral("2B"));
        d.AddBtnClick();
        // Still the one message from before, so the same number was accepted for Ada.
        QCOMPARE(F.shown.size(), 1);
        // Receiver and line may be left empty, the object number may not.
        typeGrant(d, QString(), QString(), QString());
        d.AddBtnClick();
        QCOMPARE(F.shown.last(), Tr(QStringLiteral("objectIdMustNotBeEmpty")));
        // Refused additions do not block the save: Ada's accepted grant is written and Ona keeps
        // her single one.
        QVERIFY(d.OkBtnClick());
        QCOMPARE(grants(ona).size(), 1);
        QCOMPARE(grants(ada).size(), 1);
    }

    // Deleting a technician asks once and takes his grants with him.
    void aDeletedTechnicianTakesHisGrants() {
        const qint64 ona = addTechnician(QStringLiteral("Ona"), QStringLiteral("onas"));
        const qint64 ada = addTechnician(QStringLiteral("Ada"), QStringLiteral("ada"));
        grant(ona, "1", "1", 0x101);
        grant(ona, "1", "1", 0x102);
        grant(ada, "1", "1", 0x101);
        TtechniciansFrm d(F.db(), &F.f.boxes);
        d.FormShow();
        QVERIFY(d.SelectTechnician(rowNamed(d, QStringLiteral("Ona"))));
        d.DeleteBtnClick();
        // One question in all, even though two grants go with her.
        QCOMPARE(F.shown, QStringList{Tr(QStringLiteral("doYouReallyWantToDeleteTechnician"))});
        QVERIFY(d.OkBtnClick());
        QCOMPARE(F.scalar(QStringLiteral("SELECT COUNT(*) FROM technicians WHERE id = :id"),
                          {{"id", ona}})
                     .toInt(),
                 0);
        QCOMPARE(grants(ona).size(), 0);
        // Ada's grant is for 0x101, a number Ona had too, so this shows that the deletion goes by
        // technician and not by object.
        QCOMPARE(grants(ada).size(), 1);
    }

    // Cancel, and a save the database refuses: the tables as they were, no reload.
    void notSavedNothingSent_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("cancel") << false;
        QTest::newRow("failed save") << true;
    }
    void notSavedNothingSent() {
        QFETCH(bool, refused);
        const qint64 ona = addTechnician(QStringLiteral("Ona"), QStringLiteral("onas"));
        grant(ona, "1", "1", 0x101);
        // Taken after the grant is in, so the snapshot holds exactly what must survive.
        const QList<QVariantList> before = everything();
        if (refused)
            F.refuseWrites(QStringLiteral("technicians"), true); // the dialog's own session too
        TScriptedDialog<TtechniciansFrm> dialog;
        // Mixes a new technician, a grant for him and a removal from another one, so that a save
        // stopped halfway would show in the snapshot.
        dialog.Play = [&](TtechniciansFrm& d) {
            d.NewBtnClick();
            d.ui->webLoginEdt->setText(QStringLiteral("naujas"));
            d.ui->PasswordEdt->setText(QStringLiteral("x"));
            d.ui->TechnicianPgc->setCurrentWidget(d.ui->VisibleObjectsSht);
            typeGrant(d, QString(), QString(), QStringLiteral("5"));
            d.AddBtnClick();
            QVERIFY(d.SelectTechnician(rowNamed(d, QStringLiteral("Ona"))));
            d.RemoveBtnClick();
            if (refused) {
                QVERIFY(!d.OkBtnClick());
                // A QDialog's result is Rejected until it is accepted, so this shows that the
                // failed save did not accept the dialog. It is then closed by the same reject as
                // in the cancel case.
                QCOMPARE(d.result(), int(QDialog::Rejected));
            }
            d.reject();
        };
        TTechniciansDialogRunner runner(*F.f.session, F.f.module.get(), &dialog);
        runner.ShowTechnicians();
        QCOMPARE(everything(), before);
        QCOMPARE(reloads(), QStringList());
    }

    // The history is filtered on what was read: by the number's parts, by no time limit, by
    // the visible dates.
    void theHistoryIsFiltered() {
        const qint64 ona = addTechnician(QStringLiteral("Ona"), QStringLiteral("onas"));
        const QDateTime now = QDateTime::currentDateTime();
        grant(ona, "1", "1", 0x101);
        grant(ona, "2", "1", 0x102);
        grant(ona, "1", "2", 0x201, now.addSecs(-3600), now.addSecs(-1800));
        TtechniciansFrm d(F.db(), &F.f.boxes);
        d.FormShow();
        d.ui->TechnicianPgc->setCurrentWidget(d.ui->HistorySht);
        // Today's grants with a time limit within today.
        const bool sameDay = now.addSecs(-3600).date() == now.date();
        // Run at 00:30, the limited grant began at 23:30 the day before and falls outside today,
        // so no row is expected; run at noon, it is the one row.
        QCOMPARE(d.ShownHistoryRows(), sameDay ? 1 : 0);
        d.ui->showNoTimeLimitChk->setChecked(true);
        QVERIFY(!d.ui->FromFilterDtp->isEnabled());
        // The two grants without a limit, 0x101 and 0x102. The date filter has no say here and is
        // disabled.
        QCOMPARE(d.ShownHistoryRows(), 2);
        d.ui->ReceiverFilterEdt->setText(QStringLiteral("1"));
        QCOMPARE(d.ShownHistoryRows(), 1);
        // The receiver filter stays at "1" from the step before. Of the limited grants there is
        // just 0x201, on receiver 1, and its times lie within the day either side of now.
        d.ui->showNoTimeLimitChk->setChecked(false);
        d.ui->FromFilterDtp->setDateTime(now.addDays(-1));
        d.ui->ToFilterDtp->setDateTime(now.addDays(1));
        QCOMPARE(d.ShownHistoryRows(), 1);
        d.ui->LineFilterEdt->setText(QStringLiteral("1"));
        QCOMPARE(d.ShownHistoryRows(), 0);
    }

    // Starts with no technicians stored, so the buttons that need one are disabled until
    // NewBtnClick makes one.
    void controlsFollowTheChoices() {
        TtechniciansFrm d(F.db(), &F.f.boxes);
        d.FormShow();
        QVERIFY(!d.ui->DeleteBtn->isEnabled() && !d.ui->AddBtn->isEnabled());
        d.NewBtnClick();
        QVERIFY(d.ui->DeleteBtn->isEnabled() && d.ui->AddBtn->isEnabled());
        // An end to the active time can be chosen once the technician is active.
        QVERIFY(!d.ui->activeUntilChk->isEnabled());
        d.ui->activeChk->setChecked(true);
        QVERIFY(d.ui->activeUntilChk->isEnabled() && d.ui->activeUntilDtp->isEnabled());
        QVERIFY(!d.ui->visibleFromDtp->isEnabled());
        d.ui->showUntilRbt->setChecked(true);
        QVERIFY(d.ui->visibleFromDtp->isEnabled() && d.ui->visibleUntilDtp->isEnabled());
        // There is a technician by now but no grant, so there is nothing to remove.
        QVERIFY(!d.ui->RemoveBtn->isEnabled());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestTechnicians)
#include "tst_Technicians.moc"
