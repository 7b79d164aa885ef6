#pragma once
// The permission codes an operator's user group grants, their names, and the rules by which
// one operator may hand them on to a group.

#include "SQLHelpers.h" // TPermissionSet, PermissionCodeCount

#include <QSet>
#include <QString>

#include <array>

// The key of the station's administrator: the one user with every code, whose user name and
// group only his own password changes.
inline constexpr qint64 AdministratorUserId = 1;
bool IsAdministrator(qint64 userId);
// The logged-in operator is the administrator.
bool OperatorIsAdministrator(const QString& userId);

// usergroups.type
enum TUserGroupType : int { ugtOperator = 0, ugtTechnician = 1 };

constexpr TPermissionSet PermissionBit(int code) {
    return code >= 0 && code < PermissionCodeCount ? TPermissionSet(1) << code : 0;
}
// The codes a technician group's members may hold: objects settings, reports, objects window.
inline constexpr TPermissionSet TechnicianFunctions =
    PermissionBit(3) | PermissionBit(4) | PermissionBit(8);
// Codes 2 and 5 carry no function: never listed, never granted.
inline constexpr TPermissionSet AssignableFunctions =
    ((TPermissionSet(1) << PermissionCodeCount) - 1) & ~PermissionBit(2) & ~PermissionBit(5);
// The group id under which the default set of functions is kept.
inline constexpr qint64 DefaultGroupFunctions = -1;

// Translation keys of the codes' names, indexed by code; empty for codes without a function.
extern const std::array<const char*, PermissionCodeCount> ProgramFunctionNames;
// The translated name of a code (empty for codes without a function).
QString ProgramFunctionName(int code);

// ---- grant rules ----
// The codes this operator may switch on or off in a group of this type: only codes he holds
// himself, and for a technician group only the technician functions.
TPermissionSet GrantableFunctions(TPermissionSet operatorCodes, int groupType);
// A click of one item: a code outside the grantable ones leaves the set as it was.
TPermissionSet ToggleFunction(TPermissionSet current, int code, bool on, TPermissionSet grantable);
// Check all / uncheck all: only the grantable items change.
TPermissionSet CheckAllFunctions(TPermissionSet current, TPermissionSet grantable);
TPermissionSet UncheckAllFunctions(TPermissionSet current, TPermissionSet grantable);
// Loading the default set changes only the grantable items: an operator never grants, by
// loading the defaults, a code he does not hold; the others keep their checks.
TPermissionSet LoadDefaultFunctions(TPermissionSet current, TPermissionSet defaults,
                                    TPermissionSet grantable);

// Moving a user into a group needs the administrator's password when the user is the
// administrator or when the group holds a code the operator lacks.
bool GroupMoveNeedsAdministrator(qint64 userId, TPermissionSet groupCodes,
                                 TPermissionSet operatorCodes);

// A receive-from item may be changed by the administrator always, by others only for the
// object groups their own group receives from.
bool ReceiveFromItemEnabled(qint64 objectGroupId, bool administrator,
                            const QSet<qint64>& ownObjectGroups);
