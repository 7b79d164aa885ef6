/*
 * Reads and writes users, user groups, object groups and their links through parameterised SQL on
 * the shared main connection. Reads turn result rows into plain records or id sets, and writes go
 * through InTransaction, which commits or rolls back and passes the error on. Db is the common
 * gate: it throws when there is no open connection, before any statement is sent. Nothing read is
 * cached here, so each call sees the database as it is at that moment.
 */
#include "UsersData.h"

#include "ConnectionsModule.h"
#include "ProgramFunctions.h"
#include "Session.h"
#include "secret/UserPassword.h"

#include <algorithm>

namespace {
const QString Component = QStringLiteral("MSUsersQuery");

// A database NULL becomes an empty string, so the records need no separate NULL state.
QString Text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// The flag is stored as text: "Yes" in any letter case and with blanks around it is true, and
// everything else, NULL included, is false. UpdateUserGroup writes the same two words back.
bool Yes(const QVariant& value) {
    return Text(value).trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Gives 0 when the session's user id is not a number, for instance when it is empty. 0 is also the
// id of a record not stored yet.
qint64 TUsersData::OperatorId() const {
    bool ok = false;
    const qint64 id = FSession.UserId().toLongLong(&ok);
    return ok ? id : 0;
}

sql::Connection& TUsersData::Db() {
    if (!FModule || !FModule->MSConnection.isOpen())
        throw sql::Error("no database connection");
    return FModule->MSConnection;
}

// Runs the work between BEGIN and COMMIT. An exception from the work or from the commit itself
// leads to the rollback and is then thrown on. Calls must not be nested: in SQL Server an inner
// COMMIT only lowers the transaction count, and an inner ROLLBACK undoes the outer work too.
template <class F> void TUsersData::InTransaction(F work) {
    sql::Connection& db = Db();
    db.exec(QStringLiteral("BEGIN TRANSACTION"), {}, {}, Component);
    try {
        work(db);
        db.exec(QStringLiteral("COMMIT TRANSACTION"), {}, {}, Component);
    } catch (...) {
        try {
            // The server may already have ended the transaction because of the error, and a
            // ROLLBACK without an open one is an error of its own.
            if (db.isOpen() && db.transactionCount() > 0)
                db.exec(QStringLiteral("ROLLBACK TRANSACTION"), {}, {}, Component);
        } catch (...) {
            // The first failure is the one to report.
        }
        // Throws the error of the work again, not one from the rollback, which the inner handler
        // has swallowed.
        throw;
    }
}

QList<TUserRecord> TUsersData::ReadUsers() {
    // The left join keeps users whose group is 0 or no longer exists; their group name is then
    // empty. The password is reduced to 0 or 1 on the server, where NULL and an empty string both
    // count as no password.
    const sql::ResultSet rows = Db().queryFirst(
        QStringLiteral("SELECT u.id, u.firstname, u.lastname, u.username, u.usergroup, "
                       "g.name AS groupname, "
                       "CASE WHEN ISNULL(u.password, '') = '' THEN 0 ELSE 1 END AS haspassword "
                       "FROM users u LEFT JOIN usergroups g ON g.id = u.usergroup ORDER BY u.id"),
        {}, {}, Component);
    QList<TUserRecord> users;
    for (int r = 0; r < rows.rowCount(); ++r) {
        TUserRecord u;
        u.Id = rows.value(r, QStringLiteral("id")).toLongLong();
        u.FirstName = Text(rows.value(r, QStringLiteral("firstname")));
        u.LastName = Text(rows.value(r, QStringLiteral("lastname")));
        u.UserName = Text(rows.value(r, QStringLiteral("username")));
        u.Group = rows.value(r, QStringLiteral("usergroup")).toLongLong();
        u.GroupName = Text(rows.value(r, QStringLiteral("groupname")));
        u.HasPassword = rows.value(r, QStringLiteral("haspassword")).toInt() != 0;
        users << u;
    }
    return users;
}

QList<TUserGroupRecord> TUsersData::ReadUserGroups() {
    const sql::ResultSet rows = Db().queryFirst(
        QStringLiteral("SELECT id, name, type, donotreceive FROM usergroups ORDER BY id"), {}, {},
        Component);
    QList<TUserGroupRecord> groups;
    // The values are given by position, so their order has to follow the field order of
    // TUserGroupRecord.
    for (int r = 0; r < rows.rowCount(); ++r)
        groups << TUserGroupRecord{rows.value(r, QStringLiteral("id")).toLongLong(),
                                   Text(rows.value(r, QStringLiteral("name"))),
                                   rows.value(r, QStringLiteral("type")).toInt(),
                                   Yes(rows.value(r, QStringLiteral("donotreceive")))};
    return groups;
}

QList<TObjectGroupRecord> TUsersData::ReadObjectGroups() {
    const sql::ResultSet rows = Db().queryFirst(
        QStringLiteral("SELECT id, groupname FROM objectgroups ORDER BY id"), {}, {}, Component);
    QList<TObjectGroupRecord> groups;
    for (int r = 0; r < rows.rowCount(); ++r)
        groups << TObjectGroupRecord{rows.value(r, QStringLiteral("id")).toLongLong(),
                                     Text(rows.value(r, QStringLiteral("groupname")))};
    return groups;
}

QSet<qint64> TUsersData::ReadReceiveFrom(qint64 userGroupId) {
    const sql::ResultSet rows = Db().queryFirst(
        QStringLiteral("SELECT objectgroupid FROM receivefrom WHERE usergroupid = :group"),
        {{QStringLiteral("group"), userGroupId}}, {}, Component);
    QSet<qint64> ids;
    for (int r = 0; r < rows.rowCount(); ++r)
        ids.insert(rows.value(r, 0).toLongLong());
    return ids;
}

QSet<qint64> TUsersData::ReadOwnReceiveFrom() {
    // The user's group is looked up in the users table by the operator's id, so a group change
    // made since login already counts. The join with objectgroups leaves out links to object
    // groups that no longer exist.
    const sql::ResultSet rows = Db().queryFirst(
        QStringLiteral("SELECT og.id FROM objectgroups og "
                       "JOIN receivefrom rf ON rf.objectgroupid = og.id "
                       "JOIN users u ON u.usergroup = rf.usergroupid WHERE u.id = :uid"),
        {{QStringLiteral("uid"), OperatorId()}}, {}, Component);
    QSet<qint64> ids;
    for (int r = 0; r < rows.rowCount(); ++r)
        ids.insert(rows.value(r, 0).toLongLong());
    return ids;
}

QString TUsersData::AdministratorName() {
    const sql::ResultSet rows =
        Db().queryFirst(QStringLiteral("SELECT username FROM users WHERE id = :id"),
                        {{QStringLiteral("id"), AdministratorUserId}}, {}, Component);
    // No row and a NULL name both give an empty string, which the dialog takes as having no
    // administrator to ask.
    return rows.isEmpty() ? QString() : Text(rows.value(0, 0));
}

qint64 TUsersData::OperatorGroup() {
    const sql::ResultSet rows =
        Db().queryFirst(QStringLiteral("SELECT usergroup FROM users WHERE id = :uid"),
                        {{QStringLiteral("uid"), OperatorId()}}, {}, Component);
    // 0 stands for an operator without a user row as well as for one without a group, as a NULL
    // column also converts to 0.
    return rows.isEmpty() ? 0 : rows.value(0, 0).toLongLong();
}

// ---- users ----

bool TUsersData::UserNameTaken(const QString& userName, qint64 exceptId) {
    // The record being edited is left out by its id, so saving it under its own name is no clash;
    // a new record passes 0. The comparison is made by the database, whose collation decides
    // whether letter case counts.
    return !Db().queryFirst(QStringLiteral("SELECT id FROM users WHERE username = :name AND "
                                           "id <> :id"),
                            {{QStringLiteral("name"), userName}, {QStringLiteral("id"), exceptId}},
                            {}, Component)
                .isEmpty();
}

// An id of 0 or less inserts, any other updates. A new user always gets a password value, an empty
// one if none was typed, whereas an update leaves the stored password alone unless it was changed.
qint64 TUsersData::SaveUser(const TUserRecord& user, bool passwordChanged,
                            const QString& password) {
    // Hashing takes a moment: done before the transaction starts.
    const QString stored = passwordChanged && !password.isEmpty()
                               ? secret::hashUserPassword(password)
                               : QString(QLatin1String(""));
    sql::Params params{{QStringLiteral("first"), user.FirstName},
                       {QStringLiteral("last"), user.LastName},
                       {QStringLiteral("name"), user.UserName},
                       {QStringLiteral("grp"), user.Group}};
    // The work below captures this by reference, so the id of an inserted user gets out of the
    // transaction and back to the caller.
    qint64 id = user.Id;
    InTransaction([&](sql::Connection& db) {
        if (id <= 0) {
            params.insert(QStringLiteral("password"), stored);
            db.exec(QStringLiteral("INSERT INTO users (firstname, lastname, username, password, "
                                   "usergroup) VALUES (:first, :last, :name, :password, :grp) "
                                   "SET :id = SCOPE_IDENTITY()"),
                    params, {}, Component);
            // The insert batch sets :id from SCOPE_IDENTITY(), which gives the identity created in
            // this same scope and not one from a trigger or another connection. It has to be read
            // before another statement runs on the connection.
            id = db.outputs().value(QStringLiteral("id")).toLongLong();
            // This leaves only the lambda; InTransaction goes on to commit the insert.
            return;
        }
        params.insert(QStringLiteral("id"), id);
        db.exec(QStringLiteral("UPDATE users SET firstname = :first, lastname = :last, "
                               "username = :name, usergroup = :grp WHERE id = :id"),
                params, {}, Component);
        // A statement of its own, so an update without a new password never names the column. Both
        // updates share the transaction, so the names and the password change together or not at
        // all.
        if (passwordChanged)
            db.exec(QStringLiteral("UPDATE users SET password = :password WHERE id = :id"),
                    {{QStringLiteral("password"), stored}, {QStringLiteral("id"), id}}, {},
                    Component);
    });
    return id;
}

void TUsersData::DeleteUser(qint64 id) {
    InTransaction([id](sql::Connection& db) {
        db.exec(QStringLiteral("DELETE FROM users WHERE id = :id"), {{QStringLiteral("id"), id}},
                {}, Component);
    });
}

// ---- user groups ----

bool TUsersData::UserGroupNameTaken(const QString& name, qint64 exceptId) {
    // As with user names, the group with exceptId is skipped, so a group can be saved again
    // without changing its name.
    return !Db().queryFirst(
                    QStringLiteral("SELECT id FROM usergroups WHERE name = :name AND id <> :id"),
                    {{QStringLiteral("name"), name}, {QStringLiteral("id"), exceptId}}, {},
                    Component)
                .isEmpty();
}

qint64 TUsersData::InsertUserGroup(const QString& name, int type) {
    qint64 id = 0;
    InTransaction([&](sql::Connection& db) {
        // A new group starts with the flag at 'No', so it is not excluded from receiving until
        // UpdateUserGroup says otherwise.
        db.exec(QStringLiteral("INSERT INTO usergroups (name, type, donotreceive) "
                               "VALUES (:name, :type, 'No') SET :id = SCOPE_IDENTITY()"),
                {{QStringLiteral("name"), name}, {QStringLiteral("type"), type}}, {}, Component);
        id = db.outputs().value(QStringLiteral("id")).toLongLong();
    });
    return id;
}

// Writes all three editable columns from the record, so the caller has to pass a complete one: a
// field left at its default would overwrite the stored value.
void TUsersData::UpdateUserGroup(const TUserGroupRecord& group) {
    InTransaction([&group](sql::Connection& db) {
        db.exec(QStringLiteral("UPDATE usergroups SET name = :name, type = :type, "
                               "donotreceive = :dnr WHERE id = :id"),
                {{QStringLiteral("name"), group.Name},
                 {QStringLiteral("type"), group.Type},
                 {QStringLiteral("dnr"),
                  group.DoNotReceive ? QStringLiteral("Yes") : QStringLiteral("No")},
                 {QStringLiteral("id"), group.Id}},
                {}, Component);
    });
}

int TUsersData::UserGroupMemberCount(qint64 id) {
    const sql::ResultSet rows =
        Db().queryFirst(QStringLiteral("SELECT COUNT(*) FROM users WHERE usergroup = :id"),
                        {{QStringLiteral("id"), id}}, {}, Component);
    return rows.isEmpty() ? 0 : rows.value(0, 0).toInt();
}

// Deletes the dependent rows before the group itself, all in one transaction, so a failure part of
// the way leaves the group with its rights intact. Users who still name the group are not changed
// here; UserGroupMemberCount tells whether there are any.
void TUsersData::DeleteUserGroup(qint64 id) {
    InTransaction([id](sql::Connection& db) {
        const sql::Params p{{QStringLiteral("id"), id}};
        // Rows of a group that is gone would be granted to nobody, or to a later group that
        // gets its id back after an identity reseed.
        db.exec(QStringLiteral("DELETE FROM permissions WHERE groupid = :id"), p, {}, Component);
        db.exec(QStringLiteral("DELETE FROM receivefrom WHERE usergroupid = :id"), p, {},
                Component);
        db.exec(QStringLiteral("DELETE FROM usergroups WHERE id = :id"), p, {}, Component);
    });
}

void TUsersData::SaveGroupFunctions(qint64 groupId, TPermissionSet functions) {
    InTransaction([&](sql::Connection& db) {
        // Codes 2 and 5 and any bits beyond the known codes are masked out here, whatever the
        // caller passes, so they are not written.
        SaveGroupPermissions(db, QString::number(groupId), functions & AssignableFunctions);
    });
}

TPermissionSet TUsersData::GroupFunctions(qint64 groupId) {
    // Takes the same id as SaveGroupFunctions, so DefaultGroupFunctions reads the default set
    // through the same path.
    return GetGroupPermissions(Db(), QString::number(groupId));
}

void TUsersData::SaveReceiveFrom(qint64 userGroupId, const QSet<qint64>& objectGroups) {
    // A QSet has no defined order; sorting makes the inserts run in the same order for the same
    // set.
    QList<qint64> ids(objectGroups.begin(), objectGroups.end());
    std::sort(ids.begin(), ids.end());
    InTransaction([&](sql::Connection& db) {
        // Replaces the whole set: for {7, 3} the old rows go, then 3 and 7 are inserted. An empty
        // set just removes the rows. A failing insert rolls back the delete too, so the group does
        // not lose its earlier links.
        db.exec(QStringLiteral("DELETE FROM receivefrom WHERE usergroupid = :group"),
                {{QStringLiteral("group"), userGroupId}}, {}, Component);
        for (qint64 objectGroup : ids)
            db.exec(QStringLiteral("INSERT INTO receivefrom (usergroupid, objectgroupid) "
                                   "VALUES (:group, :objectgroup)"),
                    {{QStringLiteral("group"), userGroupId},
                     {QStringLiteral("objectgroup"), objectGroup}},
                    {}, Component);
    });
}

// ---- object groups ----

bool TUsersData::ObjectGroupNameTaken(const QString& name, qint64 exceptId) {
    // The same check as for user groups, on the groupname column of objectgroups.
    return !Db().queryFirst(
                    QStringLiteral(
                        "SELECT id FROM objectgroups WHERE groupname = :name AND id <> :id"),
                    {{QStringLiteral("name"), name}, {QStringLiteral("id"), exceptId}}, {},
                    Component)
                .isEmpty();
}

qint64 TUsersData::InsertObjectGroup(const QString& name) {
    // Read before the transaction starts, which keeps the transaction to the inserts alone.
    const qint64 own = OperatorGroup();
    qint64 id = 0;
    InTransaction([&](sql::Connection& db) {
        db.exec(QStringLiteral("INSERT INTO objectgroups (groupname) VALUES (:name) "
                               "SET :id = SCOPE_IDENTITY()"),
                {{QStringLiteral("name"), name}}, {}, Component);
        id = db.outputs().value(QStringLiteral("id")).toLongLong();
        // The link is made in the same transaction as the group, so the group cannot be stored
        // without it. An operator without a group gets no link, and the new object group then
        // starts with no receiver.
        if (own > 0)
            db.exec(QStringLiteral("INSERT INTO receivefrom (usergroupid, objectgroupid) "
                                   "VALUES (:group, :objectgroup)"),
                    {{QStringLiteral("group"), own}, {QStringLiteral("objectgroup"), id}}, {},
                    Component);
    });
    return id;
}

void TUsersData::UpdateObjectGroup(const TObjectGroupRecord& group) {
    InTransaction([&group](sql::Connection& db) {
        db.exec(QStringLiteral("UPDATE objectgroups SET groupname = :name WHERE id = :id"),
                {{QStringLiteral("name"), group.Name}, {QStringLiteral("id"), group.Id}}, {},
                Component);
    });
}

int TUsersData::ObjectGroupObjectCount(qint64 id) {
    const sql::ResultSet rows =
        Db().queryFirst(QStringLiteral("SELECT COUNT(*) FROM objects WHERE groupid = :id"),
                        {{QStringLiteral("id"), id}}, {}, Component);
    // COUNT(*) always returns one row, 0 included; the empty case is only a guard before the first
    // row is read.
    return rows.isEmpty() ? 0 : rows.value(0, 0).toInt();
}

void TUsersData::DeleteObjectGroup(qint64 id) {
    InTransaction([id](sql::Connection& db) {
        const sql::Params p{{QStringLiteral("id"), id}};
        // The objects are moved away before their group is deleted. Inside one transaction, either
        // both happen or the objects stay in the group.
        db.exec(QStringLiteral("UPDATE objects SET groupid = 0 WHERE groupid = :id"), p, {},
                Component);
        db.exec(QStringLiteral("DELETE FROM receivefrom WHERE objectgroupid = :id"), p, {},
                Component);
        db.exec(QStringLiteral("DELETE FROM objectgroups WHERE id = :id"), p, {}, Component);
    });
}
