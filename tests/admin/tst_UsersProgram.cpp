// The users dialog in the assembled program (TProgram, as ProgramMain builds it) on a copy of
// the demo station with the monitoring-server stand-in: the File menu's entry, a user made in
// the dialog logging in through the real log-in, menus following the group's functions, and
// a password of an earlier installation stored protected after its user logged in.
#include "EventsControlDM.h"
#include "InputBoxFrm.h"
#include "Language.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "MessageBoxFrm.h"
#include "Program.h"
#include "ProgramFixture.h"
#include "ProgramFunctions.h"
#include "ProgramLog.h"
#include "Session.h"
#include "TestTexts.h"
#include "TimeoutBuffer.h"
#include "UsersFrm.h"
#include "secret/UserPassword.h"
#include "ui_UsersFrm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
void SelectRow(QTableView* grid, const QString& text) {
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == text) {
            grid->setCurrentIndex(grid->model()->index(r, 0));
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row ") + text));
}

QListWidgetItem* FunctionItem(TUsersFrm& d, int code) {
    for (int i = 0; i < d.ui->FunctionsChk->count(); ++i)
        if (d.ui->FunctionsChk->item(i)->text() == ProgramFunctionName(code))
            return d.ui->FunctionsChk->item(i);
    return nullptr;
}
} // namespace

class TestUsersProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> f;

    bool start() {
        f = std::make_unique<ProgramFixture>();
        return f->start();
    }

    TMainFrm* window() const { return f->window(); }
    sql::Connection& db() const { return f->db(); }
    QVariant scalar(const QString& statement, const sql::Params& params = {}) const {
        return f->scalar(statement, params);
    }
    QAction* usersEntry() const {
        return window()->findChild<QAction*>(QStringLiteral("UsersMmi"));
    }

    void playLogin(const QString& name, const QString& password) {
        f->login.Play = [name, password](TLoginFrm& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("UserNameEdt"))->setText(name);
            dialog.findChild<QLineEdit*>(QStringLiteral("PassWordEdt"))->setText(password);
            dialog.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
            if (dialog.result() != QDialog::Accepted)
                dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        };
    }
    // The first log-in of the window, or File > Log out and the next operator.
    bool logIn(const QString& name, const QString& password) {
        playLogin(name, password);
        if (!f->session().LoggedIn()) {
            window()->show();
            window()->FormActivate();
        } else {
            window()->LogOutMmiClick();
        }
        f->login.Play = nullptr;
        return f->session().LoggedIn() && f->session().UserName() == name;
    }
    QString adminPassword() const {
        return ProgramFixture::Stations().created().accounts.value(0).password;
    }

    // The password box answers `text` when it comes.
    void answerInputBox(const QString& text) {
        auto* timer = new QTimer(this);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, this, [timer, text] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<TInputBoxFrm*>(w); box && box->isVisible()) {
                    box->findChild<QLineEdit*>(QStringLiteral("ValueEdt"))->setText(text);
                    box->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
                    timer->deleteLater();
                    return;
                }
        });
        timer->start();
    }

    // The dialog through the File menu's entry; the play, then the close box.
    template <class F> bool openUsers(F play) {
        bool shown = false;
        f->users.Play = [&](TUsersFrm& d) {
            shown = true;
            play(d);
            d.reject();
        };
        usersEntry()->trigger();
        f->users.Play = nullptr;
        return shown;
    }

    int reloadsAcknowledged() {
        // Every "ReloadUsers" sent is answered by the stand-in and leaves the waiting buffer.
        if (!QTest::qWaitFor(
                [this] {
                    const TTimeoutBuffer* buffer = f->program->Connections()->Buffer();
                    return !buffer || buffer->Count() == 0;
                },
                5000))
            return -1;
        return int(f->server->received().filter(QStringLiteral("ReloadUsers_")).size());
    }

private slots:
    void cleanup() {
        f.reset();
    }

    void createdUserLogsInAndMenusFollow() {
        QVERIFY(start());
        QVERIFY(!usersEntry()->isVisible());
        QVERIFY(logIn(QStringLiteral("administrator"), adminPassword()));
        QVERIFY(usersEntry()->isVisible());

        // A group that sees the events and the station's configuration, and a user in it.
        QVERIFY(openUsers([&](TUsersFrm& d) {
            d.ui->UsersPGC->setCurrentWidget(d.ui->UserGroupsSht);
            d.ui->NewBt3->click();
            const int row = d.ui->UserGroupsDbg->currentIndex().row();
            d.ui->UserGroupsDbg->model()->setData(d.ui->UserGroupsDbg->model()->index(row, 0),
                                                  QStringLiteral("Budintys"));
            for (int code : {0, 7})
                FunctionItem(d, code)->setCheckState(Qt::Checked);
            d.ui->UsersPGC->setCurrentWidget(d.ui->UsersInformationSht);
            d.ui->NewBt1->click();
            d.ui->FirstNameEdt->setText(QStringLiteral("Rūta"));
            d.ui->LastNameEdt->setText(QStringLiteral("Žemaitė"));
            d.ui->UserNameEdt->setText(QStringLiteral("ruta"));
            d.ui->PasswordEdt->setText(QStringLiteral("Ruta-2024"));
            const int group = d.ui->UserGroupCbx->findText(QStringLiteral("Budintys"));
            QVERIFY(group >= 0);
            d.ui->UserGroupCbx->setCurrentIndex(group);
            d.UserGroupCbxSelect(group);
            answerInputBox(QStringLiteral("Ruta-2024"));
            QVERIFY(d.SaveBtnClick());
        }));
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u'\n')));
        const int afterCreating = reloadsAcknowledged();
        QVERIFY(afterCreating >= 4); // the group, its two functions, the user
        const QString stored =
            scalar(QStringLiteral("SELECT password FROM users WHERE username = 'ruta'")).toString();
        QVERIFY(secret::isProtectedUserPassword(stored));

        // The new user logs in through the real log-in and sees the users entry.
        QVERIFY(logIn(QStringLiteral("ruta"), QStringLiteral("Ruta-2024")));
        QCOMPARE(f->session().Permissions(), (1u << 0) | (1u << 7));
        QVERIFY(usersEntry()->isVisible());
        // Without code 1 the dialog only shows.
        QVERIFY(openUsers([](TUsersFrm& d) {
            QVERIFY(!d.ui->NewBt1->isEnabled());
            QVERIFY(!d.ui->FunctionsChk->isEnabled());
        }));

        // The administrator takes the configuration away from the group.
        QVERIFY(logIn(QStringLiteral("administrator"), adminPassword()));
        QVERIFY(openUsers([](TUsersFrm& d) {
            SelectRow(d.ui->UserGroupsDbg, QStringLiteral("Budintys"));
            FunctionItem(d, 0)->setCheckState(Qt::Unchecked);
        }));
        QCOMPARE(reloadsAcknowledged(), afterCreating + 1);

        // The user's next log-in follows the group.
        QVERIFY(logIn(QStringLiteral("ruta"), QStringLiteral("Ruta-2024")));
        QCOMPARE(f->session().Permissions(), 1u << 7);
        QVERIFY(!usersEntry()->isVisible());
        // The entry cannot be reached around the menu either.
        QVERIFY(!openUsers([](TUsersFrm&) {}));
        // Nothing but the three log-out questions was shown.
        QCOMPARE(f->messages.removeAll(Tr(QStringLiteral("Ar tikrai norite atsijungti?"))), 3);
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(u'\n')));
    }

    void legacyPasswordIsStoredProtectedAfterLogIn() {
        QVERIFY(start());
        const QString legacy = QString::fromLatin1(QByteArray("Senas-1").toBase64());
        db().exec(QStringLiteral("INSERT INTO users (firstname, lastname, username, password, "
                                 "usergroup) VALUES ('Senas', 'Vartotojas', 'senas', :p, 1)"),
                  {{"p", legacy}});
        const auto password = [this] {
            return scalar(QStringLiteral("SELECT password FROM users WHERE username = 'senas'"))
                .toString();
        };
        // A wrong password changes nothing.
        QVERIFY(f->session().CheckLoginCredentials(QStringLiteral("senas"),
                                                   QStringLiteral("Senas-2")) != TLoginCheck::Ok);
        QCOMPARE(password(), legacy);
        QVERIFY(logIn(QStringLiteral("senas"), QStringLiteral("Senas-1")));
        QVERIFY(secret::isProtectedUserPassword(password()));
        QVERIFY(secret::verifyUserPassword(QStringLiteral("Senas-1"), password()));
        QVERIFY(!password().contains(legacy));
        // And it still opens the next session.
        QVERIFY(logIn(QStringLiteral("senas"), QStringLiteral("Senas-1")));
    }

    // Saves a picture of the dialog when ORVEX_SCREENSHOT_DIR names a folder.
    void screenshot() {
        const QString dir = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ORVEX_SCREENSHOT_DIR is not set");
        // The program's own texts, in its first language.
        ProgramLanguage language;
        QVERIFY(language.Load());
        QVERIFY(start());
        QVERIFY(logIn(QStringLiteral("administrator"), adminPassword()));
        QVERIFY(openUsers([&](TUsersFrm& d) {
            d.resize(880, 500);
            d.show();
            const auto shot = [&](QWidget* page, const QString& name) {
                d.ui->UsersPGC->setCurrentWidget(page);
                QTest::qWait(50);
                QVERIFY(d.grab().save(QDir(dir).filePath(name)));
            };
            SelectRow(d.ui->UsersDbg,
                      ProgramFixture::Stations().created().accounts.value(1).userName);
            shot(d.ui->UsersInformationSht, QStringLiteral("users-dialog.png"));
            SelectRow(d.ui->UserGroupsDbg, QStringLiteral("Operators"));
            shot(d.ui->UserGroupsSht, QStringLiteral("users-dialog-groups.png"));
        }));
    }
};

QTEST_MAIN(TestUsersProgram)
#include "tst_UsersProgram.moc"
