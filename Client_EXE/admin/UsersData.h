#pragma once
// The users dialog's database work on the main connection. Reads are plain; every write is
// one short transaction of its own, so no lock is held while the operator works in the
// dialog. sql::Error passes to the caller, after the transaction was rolled back.

#include "SQLHelpers.h"

#include <QList>
#include <QSet>
#include <QString>

struct TUserRecord {
    qint64 Id = 0; // 0: not stored yet
    QString FirstName, LastName, UserName;
    qint64 Group = 0; // usergroups.id, 0 = none
    QString GroupName;
    bool HasPassword = false; // the stored password itself is never read into the dialog
};

struct TUserGroupRecord {
    qint64 Id = 0;
    QString Name;
    int Type = 0;
    bool DoNotReceive = false;
};

struct TObjectGroupRecord {
    qint64 Id = 0;
    QString Name;
};

// Widths of the columns the dialog writes.
inline constexpr int UserTextLength = 31;
inline constexpr int UserGroupNameLength = 255;
inline constexpr int ObjectGroupNameLength = 101;
inline constexpr int PasswordTypedLength = 16;

class TConnectionsModule;
class TSession;

class TUsersData {
public:
    // Works on the connection module's main connection, for the session's operator; without a
    // module every read and write fails with sql::Error.
    TUsersData(const TSession& session, TConnectionsModule* module)
        : FSession(session), FModule(module) {}

    QList<TUserRecord> ReadUsers();
    QList<TUserGroupRecord> ReadUserGroups();
    QList<TObjectGroupRecord> ReadObjectGroups();
    // The object groups a user group receives from.
    QSet<qint64> ReadReceiveFrom(qint64 userGroupId);
    // The object groups the logged-in operator's own group receives from.
    QSet<qint64> ReadOwnReceiveFrom();
    // The user name of the administrator (empty when the station has none).
    QString AdministratorName();

    // ---- users ----
    bool UserNameTaken(const QString& userName, qint64 exceptId);
    // Inserts or updates the user; the password is stored, in its protected form, only when
    // changed (an empty one as no password). Returns the user's id.
    qint64 SaveUser(const TUserRecord& user, bool passwordChanged, const QString& password);
    void DeleteUser(qint64 id);

    // ---- user groups ----
    bool UserGroupNameTaken(const QString& name, qint64 exceptId);
    qint64 InsertUserGroup(const QString& name, int type);
    void UpdateUserGroup(const TUserGroupRecord& group);
    int UserGroupMemberCount(qint64 id);
    // The group with its permission and receive-from rows.
    void DeleteUserGroup(qint64 id);
    // Rewrites the group's permission rows (group -1: the default set).
    void SaveGroupFunctions(qint64 groupId, TPermissionSet functions);
    TPermissionSet GroupFunctions(qint64 groupId);
    // Rewrites the group's receive-from rows.
    void SaveReceiveFrom(qint64 userGroupId, const QSet<qint64>& objectGroups);

    // ---- object groups ----
    bool ObjectGroupNameTaken(const QString& name, qint64 exceptId);
    // The new object group, received at once by the operator's own group (when he has one).
    qint64 InsertObjectGroup(const QString& name);
    void UpdateObjectGroup(const TObjectGroupRecord& group);
    int ObjectGroupObjectCount(qint64 id);
    // Its objects go to group 0, its receive-from rows and the group itself are deleted.
    void DeleteObjectGroup(qint64 id);

private:
    qint64 OperatorId() const;
    sql::Connection& Db();
    const TSession& FSession;
    TConnectionsModule* FModule;
    qint64 OperatorGroup();
    template <class F> void InTransaction(F work);
};
