// The users dialog on an embedded station: the grant rules, moving users between groups,
// saving users with their protected passwords, groups and object groups, and what the server
// is told.
#include "UsersFixture.h"

#include "LanguageFile.h"
#include "TestTexts.h"
#include "secret/UserPassword.h"

#include <QFile>
#include <QLineEdit>
#include <QWheelEvent>

// Drives the users dialog against the fixture's own station: a test lays down rows and sets the
// operator's codes, hands u.run a lambda that works the open dialog, and then checks the tables,
// the recorded messages and the number of reloads sent to the server. Answers to questions are
// queued in u.answers before the step that asks, because the boxes open inside that step. The
// fixture `u` is shared by the tests and is set up and torn down around each data row. A QVERIFY
// that fails inside a lambda or helper leaves only that lambda or helper, so many results are
// carried out in locals and compared after the run.
class TestUsersFrm : public QObject {
    Q_OBJECT
    UsersFixture u;

    sql::Connection& db() { return u.f.db(); }
    QVariant scalar(const QString& s, const sql::Params& p = {}) { return u.f.scalar(s, p); }
    // The table name is joined into the statement because SQL cannot bind a table name as a
    // parameter; pass it literal names only.
    int count(const QString& table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    // A new user typed into the users tab and saved; the password box answers `repeat`.
    void typeNewUser(TUsersFrm& d, const QString& user, const QString& first, const QString& last,
                     const QString& password, const QString& repeat) {
        // New has to come first: it opens an empty record and marks the dialog as changed, and the
        // fields filled below belong to that record.
        d.ui->NewBt1->click();
        QVERIFY(d.Changed());
        d.ui->FirstNameEdt->setText(first);
        d.ui->LastNameEdt->setText(last);
        d.ui->UserNameEdt->setText(user);
        // With an empty password the box is not touched at all, which is how a user without a
        // password looks to the save checks.
        if (!password.isEmpty())
            d.ui->PasswordEdt->setText(password);
        // Null and empty differ here: a null `repeat` means that the save should be refused before
        // the repeat box comes up, so no answer is prepared. The answer must be in place before
        // Save is clicked, since the box opens within that click.
        if (!repeat.isNull())
            u.answerInputBox(this, repeat, true);
        d.ui->SaveBtn->click();
    }

private slots:
    // Qt Test calls init and cleanup around each data row, not just once per function. The tests
    // compare u.reloads() and u.messages with absolute values, so they depend on each row starting
    // afresh.
    void init() { u.setUp(); }
    void cleanup() { u.tearDown(); }

    // The rows follow one rule. The codes on offer are those the operator holds among the
    // assignable ones, cut down to 3, 4 and 8 for a technician group. The action changes only
    // codes on offer; whatever else the group had stored stays. So saved = (stored without the
    // offered codes) + (offered codes left checked).
    void grantRules_data() {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<TPermissionSet>("operatorCodes");
        QTest::addColumn<int>("groupType");
        QTest::addColumn<TPermissionSet>("stored");   // the group's rows before
        QTest::addColumn<TPermissionSet>("defaults"); // the rows of group -1
        QTest::addColumn<QString>("action");          // "click N", "force N", or a menu item
        QTest::addColumn<TPermissionSet>("enabled");
        QTest::addColumn<TPermissionSet>("saved");
        const TPermissionSet all = AssignableFunctions;
        QTest::newRow("a held code is granted")
            << false << Codes({0, 1, 3, 4, 9}) << 0 << Codes({3}) << TPermissionSet(0) << "click 9"
            << Codes({0, 1, 3, 4, 9}) << Codes({3, 9});
        QTest::newRow("a code not held stays with the group")
            << false << Codes({0, 1, 3, 4}) << 0 << Codes({3, 9}) << TPermissionSet(0) << "click 4"
            << Codes({0, 1, 3, 4}) << Codes({3, 4, 9});
        // Here the item's state is changed from code although the item is disabled, so the flag in
        // the list cannot be what stops it. The dialog itself must drop 9, and the stored set
        // stays {3}.
        QTest::newRow("a code not held cannot be switched on")
            << false << Codes({0, 1, 3}) << 0 << Codes({3}) << TPermissionSet(0) << "force 9"
            << Codes({0, 1, 3}) << Codes({3});
        // Offered are {3,4,8}, stored are {1,3}. Check all adds 4 and 8; code 1 is not on offer
        // for this group type, so it is neither shown as enabled nor removed, giving {1,3,4,8}.
        QTest::newRow("technician group: 3, 4 and 8 only")
            << false << all << 1 << Codes({1, 3}) << TPermissionSet(0) << "CheckAllMmi"
            << Codes({3, 4, 8}) << Codes({1, 3, 4, 8});
        QTest::newRow("technician group, operator without 4")
            << false << Codes({0, 1, 3, 8}) << 1 << TPermissionSet(0) << TPermissionSet(0)
            << "CheckAllMmi" << Codes({3, 8}) << Codes({3, 8});
        // Stored {3,9,19} with {0,1,3} on offer: only 3 can be cleared, and 9 and 19 remain
        // because this operator could not give them back.
        QTest::newRow("uncheck all keeps what the operator cannot grant")
            << false << Codes({0, 1, 3}) << 0 << Codes({3, 9, 19}) << TPermissionSet(0)
            << "UncheckAllMmi" << Codes({0, 1, 3}) << Codes({9, 19});
        // The defaults {0,3,4,7,19} meet the held codes {0,1,3,4} in {0,3,4}. The stored 9 is not
        // held and is kept, so the result is {0,3,4,9}; 7 and 19 are left out.
        QTest::newRow("the defaults grant only held codes")
            << false << Codes({0, 1, 3, 4}) << 0 << Codes({9}) << Codes({0, 3, 4, 7, 19})
            << "LoadDefaultGroupFunctionsMmi" << Codes({0, 1, 3, 4}) << Codes({0, 3, 4, 9});
        QTest::newRow("the administrator grants every code")
            << true << (all | Codes({2, 5})) << 0 << TPermissionSet(0) << TPermissionSet(0)
            << "CheckAllMmi" << all << all;
        QTest::newRow("the administrator, technician group")
            << true << (all | Codes({2, 5})) << 1 << TPermissionSet(0) << TPermissionSet(0)
            << "CheckAllMmi" << Codes({3, 4, 8}) << Codes({3, 4, 8});
        // The administrator has every assignable code on offer, so loading the defaults replaces
        // the whole set: 9 is offered and not among the defaults, hence it goes.
        QTest::newRow("the administrator loads every default")
            << true << (all | Codes({2, 5})) << 0 << Codes({9}) << Codes({0, 7, 19})
            << "LoadDefaultGroupFunctionsMmi" << all << Codes({0, 7, 19});
    }
    void grantRules() {
        QFETCH(bool, administrator);
        QFETCH(TPermissionSet, operatorCodes);
        QFETCH(int, groupType);
        QFETCH(TPermissionSet, stored);
        QFETCH(TPermissionSet, defaults);
        QFETCH(QString, action);
        QFETCH(TPermissionSet, enabled);
        QFETCH(TPermissionSet, saved);
        const qint64 group = u.addGroup(QStringLiteral("Budėtojai"), groupType, stored);
        u.setGroupRows(DefaultGroupFunctions, defaults);
        u.operatorIs(administrator, operatorCodes);
        // Both sets are taken before the action runs, because they describe how the group is first
        // shown, not what the action made of it.
        TPermissionSet shownEnabled = 0, shownChecked = 0;
        u.run([&](TUsersFrm& d) {
            QCOMPARE(d.ui->FunctionsChk->count(), 23);
            SelectRow(d.ui->UserGroupsDbg, QStringLiteral("Budėtojai"));
            QCOMPARE(d.CurrentUserGroupId(), group);
            shownEnabled = EnabledFunctions(d);
            // Codes without an item in the list give a null pointer and are skipped, so the loop
            // can run over all codes while the list has 23 items.
            for (int code = 0; code < PermissionCodeCount; ++code)
                if (QListWidgetItem* item = FunctionItem(d, code);
                    item && item->checkState() == Qt::Checked)
                    shownChecked |= PermissionBit(code);
            if (action.startsWith(QLatin1String("click ")) ||
                action.startsWith(QLatin1String("force "))) {
                // Both prefixes are six characters long, so mid(6) leaves the number: "click 9"
                // gives 9.
                QListWidgetItem* item = FunctionItem(d, action.mid(6).toInt());
                QVERIFY(item);
                // A "click" is something an operator could do, so the item must be enabled. A
                // "force" skips this check on purpose and changes the item regardless.
                if (action.startsWith(QLatin1String("click ")))
                    QVERIFY(item->flags() & Qt::ItemIsEnabled);
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked
                                                                      : Qt::Checked);
            } else {
                Trigger(d, qPrintable(action));
            }
        });
        QCOMPARE(shownEnabled, enabled);
        // Checks show what the group has, even for codes the operator may not change: with {3,9}
        // stored and an operator without 9, both are checked and 9 is disabled. The mask removes
        // codes that have no place in the list.
        QCOMPARE(shownChecked, stored & AssignableFunctions);
        QCOMPARE(u.groupRows(group), saved);
        // Loading the defaults must only read the rows of the default group, so they have to come
        // out as they went in.
        QCOMPARE(u.groupRows(DefaultGroupFunctions), defaults);
        // One reload is expected in each row, also in the forced one where the stored codes come
        // out the same.
        QCOMPARE(u.reloads(), 1);
    }

    void defaultSetIsTheAdministrators_data() {
        QTest::addColumn<bool>("administrator");
        QTest::newRow("administrator") << true;
        QTest::newRow("operator with every code") << false;
    }
    // Only the administrator may replace the default set. Both rows hold the same codes and use
    // the same user name, so the administrator flag is the single difference between them.
    void defaultSetIsTheAdministrators() {
        QFETCH(bool, administrator);
        const qint64 group = u.addGroup(QStringLiteral("G"), 0, Codes({3, 7}));
        u.setGroupRows(DefaultGroupFunctions, Codes({4}));
        u.operatorIs(administrator, AssignableFunctions);
        // The administrator is user 1, whatever a user calls himself.
        u.f.session->SetUserName(QStringLiteral("administrator"));
        u.run([&](TUsersFrm& d) {
            SelectRow(d.ui->UserGroupsDbg, QStringLiteral("G"));
            Trigger(d, "SaveAsDefaultGroupFunctionsMmi");
        });
        QCOMPARE(u.messages.contains(
                     QStringLiteral("Issaugoti kaip pagrindines grupes funkcijas?|Confirm")),
                 administrator);
        // The group's set replaces the defaults and is not merged into them: {4} becomes {3,7},
        // with 4 gone. For the operator {4} stays, and no question was asked.
        QCOMPARE(u.groupRows(DefaultGroupFunctions), administrator ? Codes({3, 7}) : Codes({4}));
        QCOMPARE(u.groupRows(group), Codes({3, 7}));
    }

    // The group under test starts out receiving from Seaside clients only. An operator can switch
    // just the object groups his own group receives from; a row for another one is left as it is.
    // An empty `click` means the group is only looked at.
    void receiveFrom_data() {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("saved");
        // The demo operator's group receives from Vilnius and Kaunas only.
        QTest::newRow("operator: his own group's object groups")
            << false << "Vilnius clients" << QStringList{"Vilnius clients", "Kaunas clients"}
            << QStringList{"Vilnius clients", "Seaside clients"};
        QTest::newRow("operator: another object group is not his to give")
            << false << "" << QStringList{"Vilnius clients", "Kaunas clients"}
            << QStringList{"Seaside clients"};
        // Seaside clients is already checked, so this click switches it off and the group ends
        // with no rows at all.
        QTest::newRow("administrator: every object group")
            << true << "Seaside clients"
            << QStringList{"Vilnius clients", "Kaunas clients", "Seaside clients"} << QStringList{};
    }
    void receiveFrom() {
        QFETCH(bool, administrator);
        QFETCH(QString, click);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, saved);
        const qint64 group = u.addGroup(QStringLiteral("G"), 0, 0);
        const qint64 seaside =
            scalar(
                QStringLiteral("SELECT id FROM objectgroups WHERE groupname = 'Seaside clients'"))
                .toLongLong();
        db().exec(QStringLiteral("INSERT INTO receivefrom (usergroupid, objectgroupid) "
                                 "VALUES (:g, :o)"),
                  {{"g", group}, {"o", seaside}});
        u.operatorIs(administrator, Codes({0, 1}));
        QStringList shown;
        u.run([&](TUsersFrm& d) {
            SelectRow(d.ui->UserGroupsDbg, QStringLiteral("G"));
            // The names are gathered in list order and compared unsorted, so `enabled` in the data
            // has to follow the order in which the dialog lists the object groups.
            for (int i = 0; i < d.ui->ReceiveFromChk->count(); ++i)
                if (d.ui->ReceiveFromChk->item(i)->flags() & Qt::ItemIsEnabled)
                    shown << d.ui->ReceiveFromChk->item(i)->text();
            if (!click.isEmpty()) {
                QListWidgetItem* item = ReceiveItem(d, click);
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked
                                                                      : Qt::Checked);
            }
        });
        QCOMPARE(shown, enabled);
        QStringList names;
        // The rows come back as a set of ids with no fixed order, so they are turned into names
        // and both sides are sorted before the comparison.
        for (qint64 id : u.receiveRows(group))
            names << scalar(QStringLiteral("SELECT groupname FROM objectgroups WHERE id = :i"),
                            {{"i", id}})
                         .toString();
        names.sort();
        saved.sort();
        QCOMPARE(names, saved);
        // Selecting a group must not write anything: without a click the server is told nothing,
        // and a single click gives a single reload.
        QCOMPARE(u.reloads(), click.isEmpty() ? 0 : 1);
    }

    // A move asks for the administrator's password in two cases: the target group has a code the
    // operator lacks, or the user being moved is the administrator. For example, an operator with
    // {0,1,3,4,7,8} may move a user into {3,7} unasked, but {3,9} brings up the check because of
    // 9.
    void groupMove_data() {
        QTest::addColumn<bool>("moveAdministrator");
        QTest::addColumn<TPermissionSet>("operatorCodes");
        QTest::addColumn<TPermissionSet>("targetCodes");
        QTest::addColumn<QString>("password"); // typed into the check; empty: cancelled
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("moved");
        const TPermissionSet mine = Codes({0, 1, 3, 4, 7, 8});
        QTest::newRow("no code the operator lacks")
            << false << mine << Codes({3, 7}) << "" << false << true;
        // "*" stands for the fixture's real administrator password, which the test puts in when
        // the check opens.
        QTest::newRow("a code the operator lacks, the administrator's password")
            << false << mine << Codes({3, 9}) << "*" << true << true;
        QTest::newRow("a code the operator lacks, cancelled")
            << false << mine << Codes({3, 9}) << "" << true << false;
        QTest::newRow("a code the operator lacks, a wrong password")
            << false << mine << Codes({3, 9}) << "wrong" << true << false;
        // The operator here holds all codes and the target has only {3}, so comparing rights would
        // find nothing missing. The check comes up because of who is moved.
        QTest::newRow("the administrator, even into fewer codes")
            << true << (AssignableFunctions | Codes({2, 5})) << Codes({3}) << "*" << true << true;
        QTest::newRow("the administrator, cancelled")
            << true << (AssignableFunctions | Codes({2, 5})) << Codes({3}) << "" << true << false;
    }
    void groupMove() {
        QFETCH(bool, moveAdministrator);
        QFETCH(TPermissionSet, operatorCodes);
        QFETCH(TPermissionSet, targetCodes);
        QFETCH(QString, password);
        QFETCH(bool, asked);
        QFETCH(bool, moved);
        const qint64 target = u.addGroup(QStringLiteral("Naktinė pamaina"), 0, targetCodes);
        const QString who =
            moveAdministrator ? QStringLiteral("administrator") : u.f.technicianName();
        // The group is read before the dialog opens, since a refused move has to leave both the
        // box and the table at this value.
        const qint64 before =
            scalar(QStringLiteral("SELECT usergroup FROM users WHERE username = :n"), {{"n", who}})
                .toLongLong();
        // The operator is an ordinary one in each row, also where the administrator's record is
        // moved.
        u.operatorIs(false, operatorCodes);
        bool checked = false;
        // Plays the part of the person at the password check. It runs only if the dialog opens
        // that check, so `checked` also records whether it was asked for.
        u.login.Play = [&](TLoginFrm& dialog) {
            checked = true;
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("UserNameEdt"));
            // The name is filled in and locked, so the check can be passed with the
            // administrator's password only, not with another user's.
            QCOMPARE(name->text(), QStringLiteral("administrator"));
            QVERIFY(!name->isEnabled());
            if (password.isEmpty()) {
                dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
                return;
            }
            dialog.findChild<QLineEdit*>(QStringLiteral("PassWordEdt"))
                ->setText(password == QLatin1String("*") ? u.f.adminPassword() : password);
            dialog.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
            // A wrong password leaves the check open. It has to be cancelled here, or the modal
            // dialog would keep the test waiting.
            if (dialog.result() != QDialog::Accepted)
                dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        };
        qint64 shownAfter = -1;
        bool changed = false;
        u.run([&](TUsersFrm& d) {
            SelectRow(d.ui->UsersDbg, who);
            const int index = d.ui->UserGroupCbx->findData(target);
            QVERIFY(index >= 0);
            d.ui->UserGroupCbx->setCurrentIndex(index);
            // Setting the index from code does not count as the user's choice, for which QComboBox
            // sends activated, so the handler is called directly with the same index.
            d.UserGroupCbxSelect(index);
            // Read after the handler has run: a refused move must put the box back on the old
            // group, and the record must not count as changed.
            shownAfter = d.ui->UserGroupCbx->currentData().toLongLong();
            changed = d.Changed();
            if (changed)
                QVERIFY(d.SaveBtnClick());
        });
        QCOMPARE(checked, asked);
        QCOMPARE(changed, moved);
        QCOMPARE(shownAfter, moved ? target : before);
        QCOMPARE(
            scalar(QStringLiteral("SELECT usergroup FROM users WHERE username = :n"), {{"n", who}})
                .toLongLong(),
            moved ? target : before);
    }

    // When the rights cannot be compared, the move is refused outright. The target's only code, 3,
    // is one the operator holds, so with a working comparison this move would go through unasked;
    // the refusal therefore comes from the failed read alone.
    void failedRightsComparisonRefuses() {
        const qint64 target = u.addGroup(QStringLiteral("T"), 0, Codes({3}));
        u.operatorIs(false, Codes({0, 1, 3}));
        bool checked = false;
        // Keeps the test from hanging should the check come up after all; the assertion after the
        // run then reports it.
        u.login.Play = [&](TLoginFrm& dialog) {
            checked = true;
            dialog.reject();
        };
        u.run([&](TUsersFrm& d) {
            SelectRow(d.ui->UsersDbg, u.f.technicianName());
            // The comparison cannot read the group's rights.
            db().exec(QStringLiteral("DROP TABLE permissions"));
            // The table is dropped only once the dialog is open and the user is selected, so that
            // opening and browsing work and just the comparison meets the error.
            const int index = d.ui->UserGroupCbx->findData(target);
            d.ui->UserGroupCbx->setCurrentIndex(index);
            d.UserGroupCbxSelect(index);
            QVERIFY(!d.Changed());
            QVERIFY(d.ui->UserGroupCbx->currentData().toLongLong() != target);
        });
        // The password check is no way round a failed comparison: it is not offered, and the
        // failure leaves exactly one line in the log.
        QVERIFY(!checked);
        QVERIFY(u.f.log.filter(QStringLiteral("** Klaida tikrinant vartotoju grupes. ")).size() ==
                1);
    }

    // Each refusal comes before the password has to be repeated, except the wrong repetition
    // itself, so those rows leave `repeat` null. An empty `message` means that the save shows
    // nothing at all.
    void saveChecks_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat"); // null: the box is not expected
        QTest::addColumn<int>("noPasswordAnswer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no user name")
            << ""
            << "abc" << QString() << int(mrYes) << "Iveskite prisijungimo varda|" << false;
        // The existing name differs only in letter case, so the search for a taken name has to
        // ignore case.
        QTest::newRow("a taken user name, other case")
            << "OPERATOR"
            << "abc" << QString() << int(mrYes)
            << "Toks vartotojo vardas vardas jau yra. Iveskite kita.|" << false;
        QTest::newRow("no password, kept out")
            << "jonas"
            << "" << QString() << int(mrNo) << "Palikti prisijungima be slaptazodzio?|Confirm"
            << false;
        QTest::newRow("no password, accepted")
            << "jonas"
            << "" << QString() << int(mrYes) << "Palikti prisijungima be slaptazodzio?|Confirm"
            << true;
        QTest::newRow("repeated wrong")
            << "jonas"
            << "Slapt-1"
            << "Slapt-2" << int(mrYes) << "Neteisingai pakartotas slaptazodis|" << false;
        QTest::newRow("repeated right") << "jonas"
                                        << "Slapt-1"
                                        << "Slapt-1" << int(mrYes) << "" << true;
    }
    void saveChecks() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(int, noPasswordAnswer);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        u.operatorIs(false, Codes({0, 1}));
        // The answer is queued in each row, though only a save without a password asks for it. An
        // unused one must not reach the close question, hence the clearing inside the lambda.
        u.answers.push_back(noPasswordAnswer);
        const int users = count(QStringLiteral("users"));
        bool changedAfter = false;
        u.run([&](TUsersFrm& d) {
            typeNewUser(d, user, QStringLiteral("Jonas"), QStringLiteral("Jonaitis"), password,
                        repeat);
            changedAfter = d.Changed();
            // Closing without saving what the checks refused.
            u.answers.clear();
            // A refused record is still unsaved, so closing the dialog asks about it; No lets the
            // dialog go without storing it.
            u.answers.push_back(mrNo);
        });
        QCOMPARE(u.inputAsked, !repeat.isNull());
        if (message.isEmpty())
            QVERIFY(u.messages.isEmpty());
        else
            QCOMPARE(u.messages.first(), message);
        // A refused save must leave the record in editing, so that the operator can correct it and
        // try again.
        QCOMPARE(changedAfter, !stored);
        QCOMPARE(count(QStringLiteral("users")), users + (stored ? 1 : 0));
        QCOMPARE(u.reloads(), stored ? 1 : 0);
        if (!stored)
            return;
        const QString saved =
            scalar(QStringLiteral("SELECT password FROM users WHERE username = :n"), {{"n", user}})
                .toString();
        if (password.isEmpty()) {
            // An accepted empty password is stored as empty text, not as the protected form of an
            // empty string. QString compares null and empty as equal.
            QCOMPARE(saved, QString());
        } else {
            // What is stored must be the protected form, at most 31 characters long, and the typed
            // password must verify against it. The login afterwards goes through the session, so
            // it shows that the dialog and the login agree on that form.
            QVERIFY(secret::isProtectedUserPassword(saved));
            QVERIFY(saved.size() <= 31);
            QVERIFY(secret::verifyUserPassword(password, saved));
            // The new user logs in with it.
            QCOMPARE(u.f.session->CheckLoginCredentials(user, password), TLoginCheck::Ok);
        }
    }

    // Each key typed beyond the limit is dropped and gives a message of its own, in the password
    // box and in the repeat box alike. Four extra keys in both boxes give 8 messages, while the
    // sixteen characters kept in each are equal and the save succeeds.
    void passwordLimit_data() {
        QTest::addColumn<QString>("password"); // typed key by key into the password box
        QTest::addColumn<QString>("repeat");   // typed key by key into the repeat box
        QTest::addColumn<int>("told");         // length messages shown
        QTest::addColumn<QString>("refusal");  // the save's message, if any
        const QString sixteen = QStringLiteral("Slaptazodis-1234");
        QTest::newRow("both at the limit") << sixteen << sixteen << 0 << QString();
        QTest::newRow("both typed past the limit: the same sixteen kept")
            << sixteen + QStringLiteral("5678") << sixteen + QStringLiteral("5678") << 8
            << QString();
        QTest::newRow("only the repetition typed past it")
            << sixteen << sixteen + QStringLiteral("5") << 1 << QString();
        // The two extra keys "56" give two messages and are dropped. The repetition is exactly
        // sixteen long, so it gives none, but it differs from what was kept and the save is
        // refused.
        QTest::newRow("a different repetition within the limit")
            << sixteen + QStringLiteral("56") << QStringLiteral("Slaptazodis-9999") << 2
            << QStringLiteral("Neteisingai pakartotas slaptazodis|");
    }
    void passwordLimit() {
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(int, told);
        QFETCH(QString, refusal);
        u.operatorIs(false, Codes({0, 1}));
        const int users = count(QStringLiteral("users"));
        u.run([&](TUsersFrm& d) {
            d.ui->NewBt1->click();
            d.ui->FirstNameEdt->setText(QStringLiteral("Jonas"));
            d.ui->LastNameEdt->setText(QStringLiteral("Jonaitis"));
            d.ui->UserNameEdt->setText(QStringLiteral("jonas"));
            // The keys are sent singly because the number of messages depends on the number of
            // keys refused; setting the text in one go would not show that.
            QTest::keyClicks(d.ui->PasswordEdt, password);
            QCOMPARE(d.ui->PasswordEdt->text(), password.left(PasswordTypedLength));
            u.answerInputBox(this, repeat, true, true);
            d.ui->SaveBtn->click();
            u.answers.clear();
            u.answers.push_back(mrNo);
        });
        QVERIFY(u.inputAsked);
        // Builds `told` copies of the length message. The refusal is added last, because both
        // boxes are filled before the save compares them.
        QStringList expected(told, QStringLiteral("TextTooLong|"));
        if (!refusal.isEmpty())
            expected << refusal;
        // Only the leading messages are compared, since closing with an unsaved record adds its
        // own question after them.
        QCOMPARE(u.messages.mid(0, expected.size()), expected);
        QCOMPARE(count(QStringLiteral("users")), users + (refusal.isEmpty() ? 1 : 0));
        // The user logs in with the password as it was kept: after twenty keys the first sixteen
        // count.
        if (refusal.isEmpty())
            QCOMPARE(u.f.session->CheckLoginCredentials(QStringLiteral("jonas"),
                                                        password.left(PasswordTypedLength)),
                     TLoginCheck::Ok);
    }

    // Each of the five texts is tried in each of the three name fields, fifteen rows in all. Names
    // must be stored exactly as typed, quotes and SQL text included, and the limit is 31
    // characters.
    void hostileNames_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        // Eighteen Lithuanian letters and thirteen x make 31 characters, but 49 bytes in UTF-8, so
        // a limit counted in bytes would refuse this text.
        const QString lt31 = QStringLiteral("ąčęėįšųūžĄČĘĖĮŠŲŪŽ") + QString(13, u'x');
        const QList<std::pair<const char*, QString>> texts = {
            {"quotes", QStringLiteral("O'Brien \"Jr\" `x`")},
            {"statement", QStringLiteral("x'); DROP TABLE users; --")},
            {"Lithuanian", QStringLiteral("Žąsinų Ėglė-Čiūrlionytė")},
            {"31 characters", lt31},
            {"32 characters", lt31 + u'y'},
        };
        for (const char* field : {"user", "first", "last"})
            for (const auto& [name, text] : texts)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(field, name)))
                    << field << text << (text.size() <= 31);
    }
    void hostileNames() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        u.operatorIs(false, Codes({0, 1}));
        const int users = count(QStringLiteral("users"));
        // Only the field under test gets the text; the other two hold plain names, so a refusal
        // can come from that field alone.
        const QString user = field == QLatin1String("user") ? text : QStringLiteral("petras");
        const QString first = field == QLatin1String("first") ? text : QStringLiteral("Petras");
        const QString last = field == QLatin1String("last") ? text : QStringLiteral("Petraitis");
        u.run([&](TUsersFrm& d) {
            // A text that is too long is refused before the password is to be repeated, so no
            // answer is prepared for those rows.
            typeNewUser(d, user, first, last, QStringLiteral("pw-1"),
                        stored ? QStringLiteral("pw-1") : QString());
            u.answers.clear();
            u.answers.push_back(mrNo);
        });
        QCOMPARE(count(QStringLiteral("users")), users + (stored ? 1 : 0));
        QCOMPARE(u.reloads(), stored ? 1 : 0);
        if (!stored) {
            QCOMPARE(u.messages.first(), QStringLiteral("TextTooLong|"));
            return;
        }
        // The name is bound as a parameter, so quotes in it are plain data here too. Finding
        // exactly one row shows that the user name was stored unchanged.
        const sql::ResultSet row = db().queryFirst(
            QStringLiteral("SELECT firstname, lastname FROM users WHERE username = :n"),
            {{"n", user}});
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(row.value(0, 0).toString(), first);
        QCOMPARE(row.value(0, 1).toString(), last);
        QVERIFY(u.messages.isEmpty());
    }

    // User group names may have 255 characters and object group names 101. The rows at the limit
    // use a letter that takes two bytes in UTF-8, so 101 of them are 202 bytes and must still be
    // accepted.
    void hostileGroupNames_data() {
        QTest::addColumn<bool>("objectGroup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored");
        for (bool objectGroup : {false, true}) {
            const QString kind =
                objectGroup ? QStringLiteral("object group") : QStringLiteral("user group");
            const int limit = objectGroup ? 101 : 255;
            QTest::newRow(qPrintable(kind + QStringLiteral(", quotes")))
                << objectGroup << QStringLiteral("Group 'A' \"B\"") << true;
            QTest::newRow(qPrintable(kind + QStringLiteral(", Lithuanian")))
                << objectGroup << QStringLiteral("Šiaulių ūkininkų grupė") << true;
            QTest::newRow(qPrintable(kind + QStringLiteral(", at the limit")))
                << objectGroup << QString(limit, u'ž') << true;
            QTest::newRow(qPrintable(kind + QStringLiteral(", one over the limit")))
                << objectGroup << QString(limit + 1, u'ž') << false;
        }
    }
    void hostileGroupNames() {
        QFETCH(bool, objectGroup);
        QFETCH(QString, name);
        QFETCH(bool, stored);
        u.operatorIs(false, Codes({0, 1}));
        const QString table =
            objectGroup ? QStringLiteral("objectgroups") : QStringLiteral("usergroups");
        const QString column = objectGroup ? QStringLiteral("groupname") : QStringLiteral("name");
        // Read before the dialog opens, for the rows where the name must stay. The test renames
        // the first line of the grid and reads id 1, so it needs that group to be listed first.
        const QString before =
            scalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE id = 1").arg(column, table))
                .toString();
        u.run([&](TUsersFrm& d) {
            QTableView* grid = objectGroup ? d.ui->ObjectGroupsDbg : d.ui->UserGroupsDbg;
            Rename(grid, 0, name);
            // A refused name stays in editing, and an edit left open would stand in the way of
            // closing. Emptying the name drops it and brings the stored one back.
            if (!stored)
                Rename(grid, 0, QString()); // the operator gives up: the edit is dropped
        });
        const QString after =
            scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id = 1").arg(column, table)).toString();
        QCOMPARE(after, stored ? name : before);
        QCOMPARE(u.reloads(), stored ? 1 : 0);
        QCOMPARE(u.messages.contains(QStringLiteral("TextTooLong|")), !stored);
    }

    // Code 0 opens the dialog and code 1 allows changes. This operator has 0 but not 1, so
    // although he holds 3, 4, 7 and 8 he can grant none of them.
    void viewOnlyWithoutCode1() {
        u.operatorIs(false, Codes({0, 3, 4, 7, 8}));
        u.run([&](TUsersFrm& d) {
            const Ui::TUsersFrm* ui = d.ui;
            for (QWidget* w : std::initializer_list<QWidget*>{
                     ui->FirstNameEdt, ui->LastNameEdt, ui->UserNameEdt, ui->PasswordEdt,
                     ui->UserGroupCbx, ui->NewBt1, ui->DeleteBt1, ui->SaveBtn, ui->NewBt2,
                     ui->DeleteBt2, ui->NewBt3, ui->DeleteBt3, ui->UserGroupsDbg,
                     ui->DoNotReceiveChk, ui->FunctionsChk, ui->ReceiveFromChk,
                     ui->ObjectGroupsDbg})
                QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
            // Browsing the users stays possible.
            QVERIFY(ui->UsersDbg->isEnabled());
            SelectRow(ui->UsersDbg, u.f.operatorName());
            QCOMPARE(ui->UserNameEdt->text(), u.f.operatorName());
            // The password box stays empty when a user is selected, so a stored password is not
            // shown, not even in its protected form.
            QVERIFY(ui->PasswordEdt->text().isEmpty());
            QCOMPARE(EnabledFunctions(d), TPermissionSet(0));
        });
        QCOMPARE(u.reloads(), 0);
    }

    // Code 1 without code 0 is not enough: the lambda is not called, because no dialog is opened.
    void noCode0NoDialog() {
        u.operatorIs(false, Codes({1, 3}));
        bool shown = false;
        u.run([&](TUsersFrm&) { shown = true; });
        QVERIFY(!shown);
    }

    // The administrator's user name and row are locked, while the other details can be edited.
    void administratorKeepsNameAndRow() {
        u.operatorIs(true, AssignableFunctions | Codes({2, 5}));
        u.run([&](TUsersFrm& d) {
            SelectRow(d.ui->UsersDbg, QStringLiteral("administrator"));
            QVERIFY(!d.ui->UserNameEdt->isEnabled());
            QVERIFY(!d.ui->DeleteBt1->isEnabled());
            QVERIFY(d.ui->FirstNameEdt->isEnabled());
            // Going to another user must lift both locks, so they have to be set anew on each
            // change of row and not only once when the dialog opens.
            SelectRow(d.ui->UsersDbg, u.f.operatorName());
            QVERIFY(d.ui->UserNameEdt->isEnabled());
            QVERIFY(d.ui->DeleteBt1->isEnabled());
            // Saving the administrator's own record leaves his row undeletable.
            SelectRow(d.ui->UsersDbg, QStringLiteral("administrator"));
            d.ui->FirstNameEdt->setText(QStringLiteral("Stotis"));
            QVERIFY(d.SaveBtnClick());
            // The save must keep the same record as the edited one. If the buttons were set again
            // without regard to it, Delete would become available on the administrator's row.
            QCOMPARE(d.EditedUser().Id, AdministratorUserId);
            QVERIFY(!d.ui->DeleteBt1->isEnabled());
        });
        QCOMPARE(scalar(QStringLiteral("SELECT firstname FROM users WHERE id = 1")).toString(),
                 QStringLiteral("Stotis"));
        // The stored password was left alone.
        QCOMPARE(
            u.f.session->CheckUserPassword(QStringLiteral("administrator"), u.f.adminPassword()),
            true);
    }

    void deleteUser_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(mrYes);
        QTest::newRow("no") << int(mrNo);
    }
    void deleteUser() {
        QFETCH(int, answer);
        u.operatorIs(false, Codes({0, 1}));
        u.answers.push_back(answer);
        u.run([&](TUsersFrm& d) {
            SelectRow(d.ui->UsersDbg, u.f.technicianName());
            d.ui->DeleteBt1->click();
            // After either answer nothing may be left to save: the delete works on the table at
            // once and is not held back until Save.
            QVERIFY(!d.Changed());
            QVERIFY(!d.ui->SaveBtn->isEnabled());
        });
        QCOMPARE(u.messages.first(),
                 QStringLiteral("Ar tikrai norite istrinti si vartotoja?|Confirm"));
        // userId gives 0 for a name that is no longer there, so this holds when the user is gone
        // exactly if the answer was yes.
        QCOMPARE(u.userId(u.f.technicianName()) == 0, answer == mrYes);
        QCOMPARE(u.reloads(), answer == mrYes ? 1 : 0);
    }

    // In the third row the answer is yes but the user name is empty. The save is refused by its
    // check, and so the dialog must stay open rather than lose the edit.
    void closeQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("emptyName");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("stored");
        QTest::newRow("yes") << int(mrYes) << false << true << true;
        QTest::newRow("no") << int(mrNo) << false << true << false;
        QTest::newRow("yes, refused by a check") << int(mrYes) << true << false << false;
    }
    void closeQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, emptyName);
        QFETCH(bool, closes);
        QFETCH(bool, stored);
        u.operatorIs(false, Codes({0, 1}));
        // The test makes its own runner, because it also listens for the runner's request to
        // refresh the event lists.
        TUsersDialogRunner runner(*u.f.session, *u.loginDialog, u.f.module.get(), &u.users);
        int refreshes = 0;
        connect(&runner, &TUsersDialogRunner::EventListsRefreshRequested, this,
                [&refreshes] { ++refreshes; });
        bool closed = false;
        u.users.Play = [&](TUsersFrm& d) {
            SelectRow(d.ui->UsersDbg, u.f.operatorName());
            d.ui->LastNameEdt->setText(QStringLiteral("Operatorė-Kitaitė"));
            if (emptyName)
                d.ui->UserNameEdt->clear();
            u.answers.push_back(answer);
            // The close question is called directly so that its result can be read while the
            // dialog is still open.
            closed = d.FormCloseQuery();
            // After the refused save the dialog is still open with its edit pending. A second
            // question answered with No lets it close, so that the run can end.
            if (!closed) {
                u.answers.push_back(mrNo);
                QVERIFY(d.FormCloseQuery());
            }
        };
        ShowUsers(*u.f.session, *u.loginDialog, u.f.module.get(), u.users, &runner);
        QCOMPARE(closed, closes);
        QCOMPARE(u.messages.first(), QStringLiteral("Issaugoti pakeitimus?|Confirm"));
        QCOMPARE(scalar(QStringLiteral("SELECT lastname FROM users WHERE username = :n"),
                        {{"n", u.f.operatorName()}})
                         .toString() == QStringLiteral("Operatorė-Kitaitė"),
                 stored);
        // Saving from the close question tells the server as Save does.
        QCOMPARE(u.reloads(), stored ? 1 : 0);
        // The lists are asked to refresh in each row, also when nothing was stored; this does not
        // depend on the reload sent to the server.
        QVERIFY(refreshes >= 1);
    }

    // The instance the program made ahead of use serves the first opening only and is freed
    // after it; the next opening makes its own.
    void madeAheadInstanceServesTheFirstOpening() {
        u.operatorIs(false, Codes({0, 1}));
        QWidget window;
        TUsersDialogRunner runner(*u.f.session, *u.loginDialog, u.f.module.get(), &u.users);
        runner.MakeDialog(&window);
        // A QPointer turns null when the dialog is deleted, which lets the test see that it was
        // freed without owning it.
        const QPointer<TUsersFrm> ahead = runner.MadeAhead();
        QVERIFY(ahead);
        QList<bool> madeAhead;
        QList<QPointer<TUsersFrm>> shown;
        u.users.Play = [&](TUsersFrm& d) {
            // The null test comes first: the instance made ahead is gone by the second opening,
            // and the address of a new dialog says nothing about it.
            madeAhead << (ahead && &d == ahead.data());
            shown << &d;
            d.reject();
        };
        runner.ShowUsers();
        runner.ShowUsers();
        QCOMPARE(madeAhead, (QList<bool>{true, false}));
        // Each is freed after it closed.
        QVERIFY(shown.first().isNull() && shown.last().isNull());
        QVERIFY(!runner.MadeAhead());
    }

    void userGroups() {
        u.operatorIs(false, Codes({0, 1, 3}));
        // Gives the texts used below fixed translations, so the messages and the new group's name
        // can be compared. "%d" is replaced by the number of members, as in "Narių: 1".
        TestTexts texts({{QStringLiteral("New group"), QStringLiteral("Nauja grupė")},
                         {QStringLiteral("cannotDeleteGroup"), QStringLiteral("Narių: %d")},
                         {QStringLiteral("alreadyExists"), QStringLiteral("Jau yra")},
                         {QStringLiteral("Confirm"), QStringLiteral("Patvirtinkite")}});
        const int groups = count(QStringLiteral("usergroups"));
        u.run([&](TUsersFrm& d) {
            // A group with members stays.
            SelectRow(d.ui->UserGroupsDbg, QStringLiteral("Operators"));
            d.ui->DeleteBt3->click();
            // takeFirst removes each message as it is checked, so the next one expected is again
            // the first, and the empty list at the end proves that there were no others.
            QCOMPARE(u.messages.takeFirst(), QStringLiteral("Narių: 1|Patvirtinkite"));
            // New: posted at once, under the translated name.
            d.ui->NewBt3->click();
            // The row is counted while the dialog is still open: creating a group does not wait
            // for Save.
            QCOMPARE(count(QStringLiteral("usergroups")), groups + 1);
            QCOMPARE(d.ui->UserGroupsDbg->currentIndex().data().toString(),
                     QStringLiteral("Nauja grupė"));
            QCOMPARE(EnabledFunctions(d), Codes({0, 1, 3}));
            QCOMPARE(d.ui->UserGroupCbx->findText(QStringLiteral("Nauja grupė")) >= 0, true);
            // A second new group would take the same name: refused, kept in editing.
            d.ui->NewBt3->click();
            QCOMPARE(u.messages.takeFirst(), QStringLiteral("Jau yra|"));
            // The refused row is not in the table yet. Giving it a free name below is what posts
            // it, and only then does the count go up to groups + 2.
            QCOMPARE(count(QStringLiteral("usergroups")), groups + 1);
            const int row = d.ui->UserGroupsDbg->currentIndex().row();
            Rename(d.ui->UserGroupsDbg, row, QStringLiteral("Antra"));
            QCOMPARE(count(QStringLiteral("usergroups")), groups + 2);
            // Renaming onto a taken name is refused; emptying the name drops the edit.
            SelectRow(d.ui->UserGroupsDbg, QStringLiteral("Antra"));
            Rename(d.ui->UserGroupsDbg, d.ui->UserGroupsDbg->currentIndex().row(),
                   QStringLiteral("operators"));
            // "operators" clashes with the existing "Operators", so group names are compared
            // without regard to case as well.
            QCOMPARE(u.messages.takeFirst(), QStringLiteral("Jau yra|"));
            Rename(d.ui->UserGroupsDbg, d.ui->UserGroupsDbg->currentIndex().row(), QString());
            QVERIFY(GridRow(d.ui->UserGroupsDbg, QStringLiteral("Antra")) >= 0);
            // A group without members goes at once, with its rows.
            SelectRow(d.ui->UserGroupsDbg, QStringLiteral("Antra"));
            // Gives the group one stored change before it is deleted. This write is one of the
            // four counted after the run; the refused names and the dropped edit are not among
            // them.
            d.ui->DoNotReceiveChk->click();
            d.ui->DeleteBt3->click();
            QVERIFY(GridRow(d.ui->UserGroupsDbg, QStringLiteral("Antra")) < 0);
        });
        QVERIFY(u.messages.isEmpty());
        QCOMPARE(count(QStringLiteral("usergroups")), groups + 1);
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM usergroups WHERE name = 'Antra'")).toInt(),
            0);
        // The two new groups, the switch and the delete: four writes.
        QCOMPARE(u.reloads(), 4);
    }

    void doNotReceiveAndType() {
        const qint64 group = u.addGroup(QStringLiteral("G"), 0, Codes({0, 1, 7}));
        u.operatorIs(true, AssignableFunctions);
        u.run([&](TUsersFrm& d) {
            SelectRow(d.ui->UserGroupsDbg, QStringLiteral("G"));
            d.ui->DoNotReceiveChk->click();
            const int row = d.ui->UserGroupsDbg->currentIndex().row();
            // Column 1 of the grid holds the group's type. Setting it through the model writes it
            // the way an edit in the grid would.
            d.ui->UserGroupsDbg->model()->setData(d.ui->UserGroupsDbg->model()->index(row, 1),
                                                  int(ugtTechnician), Qt::EditRole);
            // The technician group offers the technician functions only; its rows stay.
            QCOMPARE(EnabledFunctions(d), Codes({3, 4, 8}));
            // Code 7 is no longer on offer but is still checked, since the list shows the stored
            // rows. Changing the type must not delete them, which the last check confirms in the
            // table.
            QVERIFY(FunctionItem(d, 7)->checkState() == Qt::Checked);
        });
        QCOMPARE(scalar(QStringLiteral("SELECT donotreceive FROM usergroups WHERE id = :g"),
                        {{"g", group}})
                     .toString()
                     .trimmed(),
                 QStringLiteral("Yes"));
        QCOMPARE(scalar(QStringLiteral("SELECT type FROM usergroups WHERE id = :g"), {{"g", group}})
                     .toInt(),
                 1);
        QCOMPARE(u.groupRows(group), Codes({0, 1, 7}));
    }

    void technicianGroupLimitsItsMembers() {
        // A group holding configuration codes becomes a technician group in the dialog.
        const qint64 group = u.addGroup(QStringLiteral("Budėtojai"), 0, Codes({0, 1, 3, 7}));
        // The member is written straight into the table with a protected password, so that he can
        // log in both before and after the change of type.
        db().exec(QStringLiteral("INSERT INTO users (firstname, lastname, username, password, "
                                 "usergroup) VALUES ('T', 'T', 'tadas', :p, :g)"),
                  {{"p", secret::hashUserPassword(QStringLiteral("Tadas-1"))}, {"g", group}});
        QCOMPARE(
            u.f.session->CheckLoginCredentials(QStringLiteral("tadas"), QStringLiteral("Tadas-1")),
            TLoginCheck::Ok);
        // The starting point: in an ordinary group the member gets all the stored codes.
        QCOMPARE(u.f.session->Permissions(), Codes({0, 1, 3, 7}));
        u.operatorIs(true, AssignableFunctions);
        u.run([&](TUsersFrm& d) {
            SelectRow(d.ui->UserGroupsDbg, QStringLiteral("Budėtojai"));
            const int row = d.ui->UserGroupsDbg->currentIndex().row();
            d.ui->UserGroupsDbg->model()->setData(d.ui->UserGroupsDbg->model()->index(row, 1),
                                                  int(ugtTechnician), Qt::EditRole);
        });
        // The rows stay; a member gets the technician functions among them only.
        QCOMPARE(u.groupRows(group), Codes({0, 1, 3, 7}));
        // The first login is ended so that the second one works out the rights again from the
        // changed group. Of the stored {0,1,3,7} only 3 is among the technician codes {3,4,8}, so
        // only 3 is left to him.
        u.f.session->SetLoggedIn(false);
        QCOMPARE(
            u.f.session->CheckLoginCredentials(QStringLiteral("tadas"), QStringLiteral("Tadas-1")),
            TLoginCheck::Ok);
        QCOMPARE(u.f.session->UserType(), qint8(1));
        QCOMPARE(u.f.session->Permissions(), Codes({3}));
    }

    // One notch of the wheel moves the selection by one row instead of merely scrolling the view,
    // and the edited record goes with it.
    void wheelMovesTheCurrentRow() {
        u.operatorIs(false, Codes({0, 1}));
        u.run([&](TUsersFrm& d) {
            d.show();
            d.activateWindow();
            // The grid can take the focus only in an active window, so the test waits for that
            // before it sends the wheel events.
            QVERIFY(QTest::qWaitForWindowActive(&d));
            SelectRow(d.ui->UsersDbg, QStringLiteral("administrator"));
            d.ui->UsersDbg->setFocus();
            QWidget* viewport = d.ui->UsersDbg->viewport();
            const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
            // An angle of 120 units is one notch and a negative value turns the wheel down. The
            // event goes to the viewport, the part of a table view that receives mouse input.
            QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &down);
            QCOMPARE(d.ui->UsersDbg->currentIndex().row(), 1);
            QCOMPARE(d.EditedUser().UserName, u.f.operatorName());
            QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &up);
            QCOMPARE(d.ui->UsersDbg->currentIndex().row(), 0);
        });
    }

    void objectGroups_data() {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<int>("deleteAnswer");
        QTest::newRow("operator, yes") << false << int(mrYes);
        QTest::newRow("operator, no") << false << int(mrNo);
        QTest::newRow("administrator, yes") << true << int(mrYes);
    }
    void objectGroups() {
        QFETCH(bool, administrator);
        QFETCH(int, deleteAnswer);
        // The delete question is looked up by its whole text as the key. Its translation has "%d"
        // for the number of objects, which the check below fills in with the counted number.
        TestTexts texts(
            {{QStringLiteral("New group"), QStringLiteral("Nauja")},
             {QStringLiteral("Ar tikrai norite istrinti sia grupe? Grupei priklauso objektu:"),
              QStringLiteral("Objektų: %d?")},
             {QStringLiteral("Confirm"), QStringLiteral("Patvirtinkite")}});
        u.operatorIs(administrator, Codes({0, 1}));
        // The id and the counts are taken before the run, because after a delete the name is gone
        // and the objects belong to no group.
        const qint64 kaunas =
            scalar(QStringLiteral("SELECT id FROM objectgroups WHERE groupname = 'Kaunas clients'"))
                .toLongLong();
        const int kaunasObjects =
            scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE groupid = :g"),
                   {{"g", kaunas}})
                .toInt();
        // Without any objects in the group, the check that they become ungrouped would pass
        // without showing anything.
        QVERIFY(kaunasObjects > 0);
        const int ungrouped =
            scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE groupid = 0")).toInt();
        u.answers.push_back(deleteAnswer);
        u.run([&](TUsersFrm& d) {
            d.ui->NewBt2->click();
            SelectRow(d.ui->ObjectGroupsDbg, QStringLiteral("Kaunas clients"));
            d.ui->DeleteBt2->click();
        });
        // The new object group is received at once by the creator's own group.
        const qint64 fresh =
            scalar(QStringLiteral("SELECT id FROM objectgroups WHERE groupname = 'Nauja'"))
                .toLongLong();
        QVERIFY(fresh > 0);
        // Group 1 is given the new object group when an ordinary operator makes it, since
        // otherwise he could not hand it on. The administrator can give every object group anyway,
        // so no row is added for him.
        QCOMPARE(u.receiveRows(1).contains(fresh), !administrator);
        QCOMPARE(u.messages.first(),
                 QStringLiteral("Objektų: %1?|Patvirtinkite").arg(kaunasObjects));
        const bool gone = deleteAnswer == mrYes;
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM objectgroups WHERE id = :g"),
                        {{"g", kaunas}})
                     .toInt(),
                 gone ? 0 : 1);
        // Deleting the group must not delete its objects: they move to group 0, so that count
        // grows by exactly the number the group had.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE groupid = 0")).toInt(),
                 ungrouped + (gone ? kaunasObjects : 0));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM receivefrom WHERE objectgroupid = :g"),
                        {{"g", kaunas}})
                         .toInt() == 0,
                 gone);
        // Making the group is one write and the delete is another; answering No leaves just the
        // first.
        QCOMPARE(u.reloads(), gone ? 2 : 1);
    }

    // A change of one check deletes the group's rows and inserts them again. If an insert fails,
    // the deletes must be undone too, or the group would be left with only part of its rights.
    void rewritesAreOneTransaction_data() {
        QTest::addColumn<bool>("receiveFrom");
        QTest::newRow("permissions") << false;
        QTest::newRow("receive-from rows") << true;
    }
    void rewritesAreOneTransaction() {
        QFETCH(bool, receiveFrom);
        const qint64 group = u.addGroup(QStringLiteral("G"), 0, Codes({3, 4, 12}));
        // Object groups 2 and 3 are received and 1 is not, so checking the first one makes the
        // rewrite insert exactly the row that the trigger refuses.
        for (qint64 og : {2, 3})
            db().exec(QStringLiteral("INSERT INTO receivefrom (usergroupid, objectgroupid) "
                                     "VALUES (:g, :o)"),
                      {{"g", group}, {"o", og}});
        // The database refuses a row the rewrite inserts after it deleted the old ones and
        // before it inserted all of them again.
        db().nativeQuery(
            receiveFrom
                ? QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON receivefrom WHEN "
                                 "NEW.objectgroupid = 1 BEGIN SELECT RAISE(ABORT, 'refused by "
                                 "the test'); END")
                : QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON permissions WHEN "
                                 "NEW.func = 9 BEGIN SELECT RAISE(ABORT, 'refused by the "
                                 "test'); END"));
        // The administrator is used so that both the code and the object group are on offer, and
        // the database is the only thing that can refuse.
        u.operatorIs(true, AssignableFunctions);
        const QString vilnius = QStringLiteral("Vilnius clients");
        u.run([&](TUsersFrm& d) {
            SelectRow(d.ui->UserGroupsDbg, QStringLiteral("G"));
            QListWidgetItem* item = receiveFrom ? ReceiveItem(d, vilnius) : FunctionItem(d, 9);
            item->setCheckState(Qt::Checked);
            // The lists show what the database holds (the receive-from list is made anew).
            item = receiveFrom ? ReceiveItem(d, vilnius) : FunctionItem(d, 9);
            QCOMPARE(item->checkState(), Qt::Unchecked);
        });
        QVERIFY(u.messages.first().contains(QStringLiteral("refused by the test")));
        // In SQLite, RAISE(ABORT) undoes only the statement that failed and leaves the transaction
        // open. The old rows are back only because the dialog rolls the transaction back itself.
        QCOMPARE(u.groupRows(group), Codes({3, 4, 12}));
        QCOMPARE(u.receiveRows(group), (QSet<qint64>{2, 3}));
        // A rewrite that failed changed nothing, so the server is not told, and no transaction may
        // stay open on the connection.
        QCOMPARE(u.reloads(), 0);
        QCOMPARE(db().transactionCount(), 0);
    }

    void functionNamesAreTranslated() {
        QFile lng(QStringLiteral(ORVEX_BIN_DIR "/Language.lng"));
        QVERIFY(lng.open(QIODevice::ReadOnly));
        TLanguageFile table;
        QString error;
        QVERIFY2(ParseLanguageFile(lng.readAll(), table, &error), qPrintable(error));
        QSet<QString> keys;
        // An entry with an empty text in one of its languages is left out, so a key counts as
        // translated only when all its texts are filled in. Keys are compared in lower case.
        for (const auto& e : std::as_const(table.Entries))
            if (!e.Texts.contains(QString()))
                keys.insert(e.Key.toLower());
        int named = 0;
        for (int code = 0; code < PermissionCodeCount; ++code) {
            const QString key = QLatin1String(ProgramFunctionNames[size_t(code)]);
            // Codes 2 and 5 have no name and are skipped; the other 23 must all be named, the same
            // number as there are items in the dialog's function list.
            QCOMPARE(key.isEmpty(), code == 2 || code == 5);
            if (key.isEmpty())
                continue;
            ++named;
            QVERIFY2(keys.contains(key.toLower()), qPrintable(key));
        }
        QCOMPARE(named, 23);
    }
};

QTEST_MAIN(TestUsersFrm)
#include "tst_UsersFrm.moc"
