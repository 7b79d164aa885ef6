#pragma once
// The users dialog on a copy of the demo station, with the monitoring-server stand-in on
// loopback behind the connection module; the operator is played through the program's seams.

#include "core/session/SessionFixture.h"

#include "DialogScript.h"
#include "InputBoxFrm.h"
#include "LoginFrm.h"
#include "PlayedDialogs.h"
#include "ProgramFunctions.h"
#include "UsersFrm.h"
#include "ui_UsersFrm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <deque>

constexpr TPermissionSet Codes(std::initializer_list<int> codes) {
    TPermissionSet set = 0;
    for (int c : codes)
        set |= TPermissionSet(1) << c;
    return set;
}

struct UsersFixture {
    SessionFixture f;
    TScriptedDialog<TUsersFrm> users; // the operator of the users dialog
    QStringList messages;             // every box shown, as "text|caption"
    std::deque<int> answers;          // the operator's answers to questions, in order (else Yes)
    int barrier = 0;
    TPlayedDialog<TLoginFrm> login; // the administrator's password check
    std::unique_ptr<TLoginDialog> loginDialog;

    void setUp() {
        f.setUp();
        loginDialog = std::make_unique<TLoginDialog>(*f.session, &login);
        f.boxes.Answer = [this](const TShownMessage& m) {
            messages << m.Text + u'|' + m.Caption;
            if (m.Buttons & mbYes) {
                if (answers.empty())
                    return int(mrYes);
                const int a = answers.front();
                answers.pop_front();
                return a;
            }
            return int(mrOk);
        };
        messages.clear();
        answers.clear();
    }
    void tearDown() {
        users.Play = nullptr;
        login.Play = nullptr;
        loginDialog.reset();
        f.tearDown();
    }

    qint64 userId(const QString& name) {
        return f.scalar(QStringLiteral("SELECT id FROM users WHERE username = :n"), {{"n", name}})
            .toLongLong();
    }
    // The session of an operator: the administrator (id 1) or the demo operator (group 1),
    // holding exactly these codes.
    void operatorIs(bool administrator, TPermissionSet codes) {
        f.session->SetLoggedIn(true);
        f.session->SetUserName(administrator ? QStringLiteral("administrator") : f.operatorName());
        f.session->SetUserId(QString::number(administrator ? 1 : userId(f.operatorName())));
        f.session->SetPermissions(codes);
    }

    qint64 addGroup(const QString& name, int type, TPermissionSet codes) {
        f.db().exec(QStringLiteral("INSERT INTO usergroups (name, type) VALUES (:n, :t) "
                                   "SET :id = SCOPE_IDENTITY()"),
                    {{"n", name}, {"t", type}});
        const qint64 id = f.db().outputs().value(QStringLiteral("id")).toLongLong();
        setGroupRows(id, codes);
        return id;
    }
    void setGroupRows(qint64 id, TPermissionSet codes) {
        f.db().exec(QStringLiteral("DELETE FROM permissions WHERE groupid = :g"), {{"g", id}});
        for (int c = 0; c < 32; ++c)
            if (codes & (TPermissionSet(1) << c))
                f.db().exec(
                    QStringLiteral("INSERT INTO permissions (groupid, func) VALUES (:g, :c)"),
                    {{"g", id}, {"c", c}});
    }
    TPermissionSet groupRows(qint64 id) {
        const sql::ResultSet rs = f.db().queryFirst(
            QStringLiteral("SELECT func FROM permissions WHERE groupid = :g"), {{"g", id}});
        TPermissionSet set = 0;
        for (int r = 0; r < rs.rowCount(); ++r)
            set |= TPermissionSet(1) << rs.value(r, 0).toInt();
        return set;
    }
    QSet<qint64> receiveRows(qint64 group) {
        const sql::ResultSet rs = f.db().queryFirst(
            QStringLiteral("SELECT objectgroupid FROM receivefrom WHERE usergroupid = :g"),
            {{"g", group}});
        QSet<qint64> ids;
        for (int r = 0; r < rs.rowCount(); ++r)
            ids.insert(rs.value(r, 0).toLongLong());
        return ids;
    }

    // Runs the dialog: the play, then the close box.
    template <class F> void run(F play, TUsersDialogRunner* runner = nullptr) {
        users.Play = [&](TUsersFrm& d) {
            play(d);
            d.reject();
        };
        ShowUsers(*f.session, *loginDialog, f.module.get(), users, runner);
        users.Play = nullptr;
    }

    // How many "ReloadUsers" the server got: every line sent before is in once a barrier
    // line sent after it has arrived.
    int reloads() {
        const QString mark = QStringLiteral("UsersTestBarrier%1").arg(++barrier);
        f.module->SendCommand(mark);
        if (!f.serverGot(mark))
            return -1;
        int n = 0;
        for (const QString& line : f.server->received())
            n += line.startsWith(QLatin1String("ReloadUsers_"));
        return n;
    }

    // The password box answers this when it comes (and notes that it came).
    bool inputAsked = false;
    // typed: the text goes in key by key, as the operator types it.
    void answerInputBox(QObject* owner, const QString& text, bool ok, bool typed = false) {
        inputAsked = false;
        auto* timer = new QTimer(owner);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, owner, [this, timer, text, ok, typed] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<TInputBoxFrm*>(w);
                if (!box || !box->isVisible())
                    continue;
                inputAsked = true;
                auto* edit = box->findChild<QLineEdit*>(QStringLiteral("ValueEdt"));
                if (typed)
                    QTest::keyClicks(edit, text);
                else
                    edit->setText(text);
                box->findChild<QPushButton*>(ok ? QStringLiteral("OkBtn")
                                                : QStringLiteral("CancelBtn"))
                    ->click();
                timer->deleteLater();
                return;
            }
        });
        timer->start();
    }
};

// Rows of the dialog's lists and grids.
inline int GridRow(QTableView* grid, const QString& text) {
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == text)
            return r;
    return -1;
}
inline void SelectRow(QTableView* grid, const QString& text) {
    const int row = GridRow(grid, text);
    QVERIFY2(row >= 0, qPrintable(text));
    grid->setCurrentIndex(grid->model()->index(row, 0));
}
inline QListWidgetItem* FunctionItem(TUsersFrm& d, int code) {
    for (int i = 0; i < d.ui->FunctionsChk->count(); ++i)
        if (d.ui->FunctionsChk->item(i)->data(Qt::UserRole + 2).toInt() == code)
            return d.ui->FunctionsChk->item(i);
    return nullptr;
}
inline TPermissionSet EnabledFunctions(TUsersFrm& d) {
    TPermissionSet set = 0;
    for (int i = 0; i < d.ui->FunctionsChk->count(); ++i) {
        const QListWidgetItem* item = d.ui->FunctionsChk->item(i);
        if (d.ui->FunctionsChk->isEnabled() && (item->flags() & Qt::ItemIsEnabled))
            set |= TPermissionSet(1) << item->data(Qt::UserRole + 2).toInt();
    }
    return set;
}
inline QListWidgetItem* ReceiveItem(TUsersFrm& d, const QString& name) {
    for (int i = 0; i < d.ui->ReceiveFromChk->count(); ++i)
        if (d.ui->ReceiveFromChk->item(i)->text() == name)
            return d.ui->ReceiveFromChk->item(i);
    return nullptr;
}
inline void Trigger(TUsersFrm& d, const char* action) {
    QAction* a = d.FunctionsMenu()->findChild<QAction*>(QLatin1String(action));
    QVERIFY2(a, action);
    a->trigger();
}
// Types a new name into a grid cell as the operator would (the editor commits it).
inline void Rename(QTableView* grid, int row, const QString& name) {
    grid->model()->setData(grid->model()->index(row, 0), name, Qt::EditRole);
}
