/*
 * Reads the program's session and options anew on each call, so a changed log-in shows at once; an
 * archive start that doesn't fit the format gives an invalid date.
 */
#include "EventListSession.h"

#include "Options.h"
#include "Session.h"

bool TProgramListSession::LoggedIn() const {
    return FSession.LoggedIn();
}

QString TProgramListSession::CurrentUserId() const {
    return FSession.UserId();
}

QString TProgramListSession::UserName() const {
    return FSession.UserName();
}

int TProgramListSession::UserType() const {
    return FSession.UserType();
}

QDateTime TProgramListSession::ArchiveStart() const {
    return QDateTime::fromString(FOptions.ArchiveStartTime(),
                                 QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}
