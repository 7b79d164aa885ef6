/*
 * Works out which function codes an operator sees and may pass on, as plain bit-set arithmetic
 * without any database or dialog. A caller first gets the grantable set from GrantableFunctions
 * and then hands it to the toggle, check-all, uncheck-all and load-defaults functions, which
 * change no bit outside it. Nothing is kept between calls.
 */
#include "ProgramFunctions.h"

#include "Language.h"
#include "Session.h"

// The position in the list is the code, so the empty strings must stay to keep the later names on
// their codes.
const std::array<const char*, PermissionCodeCount> ProgramFunctionNames = {
    "See server configuration",
    "Change server configuration",
    "",
    "Change objects settings",
    "Generate reports",
    "",
    "Manage backups",
    "See events window",
    "See objects window",
    "Change objects phone",
    "Change objects GPS",
    "Change objects notes",
    "Change objects state",
    "Change objects big notes",
    "Change objects disabled events",
    "All to archive",
    "Unlock all events",
    "Generate events",
    "Add object notes",
    "See all objects",
    "See object info changes",
    "Change technician data",
    "KastrelAssign",
    "ChangeObjectGroups",
    "ChangeDriverReactionTimes",
};

bool IsAdministrator(qint64 userId) {
    return userId == AdministratorUserId;
}

bool OperatorIsAdministrator(const QString& userId) {
    // A user id that is not a number fails the conversion and is never the administrator.
    bool ok = false;
    const qint64 id = userId.toLongLong(&ok);
    return ok && IsAdministrator(id);
}

QString ProgramFunctionName(int code) {
    // The range is tested first, because the name lookup after it indexes the array with the code.
    if (code < 0 || code >= PermissionCodeCount || !*ProgramFunctionNames[size_t(code)])
        return QString();
    return Tr(QLatin1String(ProgramFunctionNames[size_t(code)]));
}

TPermissionSet GrantableFunctions(TPermissionSet operatorCodes, int groupType) {
    TPermissionSet grantable = operatorCodes & AssignableFunctions;
    if (groupType == ugtTechnician)
        grantable &= TechnicianFunctions;
    return grantable;
}

TPermissionSet ToggleFunction(TPermissionSet current, int code, bool on, TPermissionSet grantable) {
    const TPermissionSet bit = PermissionBit(code);
    // PermissionBit gives 0 for a code out of range, so such a code also ends here.
    if (!(bit & grantable))
        return current;
    return on ? current | bit : current & ~bit;
}

TPermissionSet CheckAllFunctions(TPermissionSet current, TPermissionSet grantable) {
    return current | grantable;
}

TPermissionSet UncheckAllFunctions(TPermissionSet current, TPermissionSet grantable) {
    return current & ~grantable;
}

TPermissionSet LoadDefaultFunctions(TPermissionSet current, TPermissionSet defaults,
                                    TPermissionSet grantable) {
    // With current {3, 4}, defaults {6, 9} and grantable {3, 6} the result is {4, 6}: 3 is
    // dropped, 4 is kept, 6 is added and 9 is left out.
    return (current & ~grantable) | (defaults & grantable);
}

bool GroupMoveNeedsAdministrator(qint64 userId, TPermissionSet groupCodes,
                                 TPermissionSet operatorCodes) {
    // The second part keeps the codes the operator lacks: a group with {3, 7} and an operator with
    // {3} leave {7}, so the password is needed.
    return IsAdministrator(userId) || (groupCodes & ~operatorCodes) != 0;
}

bool ReceiveFromItemEnabled(qint64 objectGroupId, bool administrator,
                            const QSet<qint64>& ownObjectGroups) {
    return administrator || ownObjectGroups.contains(objectGroupId);
}
