/*
 * Lets an operator pick the connected user who is to receive an event. When shown, the window asks
 * the module for the connected users and reads from the database who may receive; SetUsers fills
 * the list and greys the names that OkBtnClick would refuse. Either answer may come first, so
 * ReadEligibleUsers passes the names already listed through SetUsers again. SelectUser runs the
 * window modally and hands back the chosen name.
 */
#include "ConnectedUsersFrm.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "Session.h"

#include "ui_ConnectedUsersFrm.h"

#include "sql/Connection.h"

#include <QPointer>

#include <algorithm>

namespace {
const QColor NotEligibleColor(192, 192, 192);

bool SameName(const QString& a, const QString& b) {
    // User names compare as the station's database compares them.
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}
} // namespace

TConnectedUsersFrm::TConnectedUsersFrm(QWidget* parent, TConnectionsModule* module,
                                       QString objectGroupId, QList<int> permissions,
                                       QString ownName, IOperatorMessages* boxes)
    : QDialog(parent), ui(new Ui::TConnectedUsersFrm), FModule(module),
      GroupId(std::move(objectGroupId)), Permissions(std::move(permissions)),
      OwnName(std::move(ownName)), FBoxes(boxes) {
    ui->setupUi(this);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TConnectedUsersFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->UsersLsb, &QListWidget::itemDoubleClicked, this,
            &TConnectedUsersFrm::OkBtnClick);
}

TConnectedUsersFrm::~TConnectedUsersFrm() {
    delete ui;
}

QString TConnectedUsersFrm::EligibleUsersSql(const QString& objectGroupId,
                                             const QList<int>& permissions) {
    QList<int> codes;
    // Repeated codes are dropped because each code names a join alias, and the same alias twice is
    // an error. {5, 3, 5, 30} gives the joins p3 and p5.
    for (int code : permissions)
        if (code >= 0 && code <= 21 && !codes.contains(code))
            codes << code;
    std::sort(codes.begin(), codes.end());
    QString sql = QStringLiteral("SELECT u.username FROM users u \n"
                                 "LEFT JOIN usergroups g ON g.id = u.usergroup\n");
    // One join a code: a group must hold every code asked for.
    for (int code : std::as_const(codes))
        sql += QStringLiteral("JOIN permissions p%1 ON p%1.groupid = u.usergroup AND p%1.func = %1\n")
                   .arg(code);
    // Group "0" means no restriction by group. For any other, the WHERE on r makes the LEFT JOIN
    // drop users without a matching row.
    const bool grouped = objectGroupId != QLatin1String("0");
    if (grouped)
        sql += QStringLiteral("LEFT JOIN receivefrom r ON r.usergroupid = u.usergroup \n");
    sql += QStringLiteral("WHERE g.donotreceive = 'No' ");
    if (grouped)
        sql += QStringLiteral(" AND r.objectgroupid = :group");
    return sql;
}

void TConnectedUsersFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FModule)
        FModule->SendGetConnectedUsers();
    ReadEligibleUsers();
}

void TConnectedUsersFrm::ReadEligibleUsers() {
    // Emptied first, so without a connection or after a failed query nobody is eligible and
    // OkBtnClick refuses every name.
    Eligible.clear();
    sql::Connection* db = FModule ? &FModule->MSConnection : nullptr;
    if (!db || !db->isOpen())
        return;
    bool ok = false;
    const qint64 group = GroupId.toLongLong(&ok);
    sql::Params params;
    // Bound under the same test by which EligibleUsersSql writes :group. A group id that is not a
    // number is bound as -1, so the parameter is still there.
    if (GroupId != QLatin1String("0"))
        params.insert(QStringLiteral("group"), ok ? QVariant(group) : QVariant(-1));
    try {
        const sql::ResultSet rs = db->queryFirst(EligibleUsersSql(GroupId, Permissions), params, {},
                                                 QStringLiteral("MSMainQuery"));
        for (int r = 0; r < rs.rowCount(); ++r)
            Eligible << rs.value(r, QStringLiteral("username")).toString();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Forward] The users who may receive the event could not be "
                                  "read: %1")
                       .arg(QString::fromUtf8(e.what())));
    }
    // The list may have come before the statement ran: its colours follow.
    QStringList names;
    // Copied out before the call, since SetUsers clears the list.
    for (int i = 0; i < ui->UsersLsb->count(); ++i)
        names << ui->UsersLsb->item(i)->text();
    SetUsers(names);
}

bool TConnectedUsersFrm::IsEligible(const QString& name) const {
    return std::any_of(Eligible.cbegin(), Eligible.cend(),
                       [&](const QString& e) { return SameName(e, name); });
}

void TConnectedUsersFrm::SetUsers(const QStringList& names) {
    // The text is copied because clear() deletes the items. It is then matched exactly, so the
    // selection survives a refresh while the name stays listed.
    const QString selected =
        ui->UsersLsb->currentItem() ? ui->UsersLsb->currentItem()->text() : QString();
    ui->UsersLsb->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, ui->UsersLsb);
        if (!IsEligible(name) || SameName(name, OwnName))
            item->setForeground(NotEligibleColor);
        if (name == selected)
            ui->UsersLsb->setCurrentItem(item);
    }
}

void TConnectedUsersFrm::OkBtnClick() {
    const QListWidgetItem* item = ui->UsersLsb->currentItem();
    QString key;
    // The current item can be unselected, so both are tested. The own name is tested before
    // eligibility, so it gets its own message even when it is not eligible.
    if (!item || !item->isSelected())
        key = QStringLiteral("UserNotSelected");
    else if (SameName(item->text(), OwnName))
        key = QStringLiteral("CannotForwardToSelf");
    else if (!IsEligible(item->text()))
        key = QStringLiteral("ObjectGroupNotInSelectedUser");
    if (!key.isEmpty()) {
        ShowPlainMessage(FBoxes, Tr(key));
        return;
    }
    Chosen = item->text();
    accept();
}

bool TConnectedUsersChooser::SelectUser(QWidget* owner, TConnectionsModule* module,
                                        const QString& objectGroupId, QString& userName,
                                        const QList<int>& permissions, const QString& ownName,
                                        IOperatorMessages* boxes) {
    // exec() runs its own event loop, in which the owner may be destroyed and the dialog with it.
    // The QPointer is then null and the result is false, with nothing left to delete.
    QPointer<TConnectedUsersFrm> dialog =
        new TConnectedUsersFrm(owner, module, objectGroupId, permissions, ownName, boxes);
    TranslateForm(dialog);
    FShowing = dialog;
    const bool ok = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return false;
    // On a cancel userName keeps the caller's value.
    if (ok)
        userName = dialog->ChosenUser();
    delete dialog;
    return ok;
}
