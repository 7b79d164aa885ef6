#include "EventListSession.h"

#include "Options.h"
#include "Session.h"

bool TProgramListSession::LoggedIn() const {
    return ::LoggedIn;
}

QString TProgramListSession::CurrentUserId() const {
    return ::CurrentUserId;
}

QDateTime TProgramListSession::ArchiveStart() const {
    return QDateTime::fromString(ArchiveStartTime, QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}
