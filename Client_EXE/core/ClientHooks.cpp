/*
 * Keeps one set of callbacks for the whole process, created on first use, and answers with "0",
 * empty text, 0 or the key itself while a callback is unset.
 */
#include "ClientHooks.h"

TClientHooks& ClientHooks() {
    static TClientHooks hooks;
    return hooks;
}

QString HookUserId() {
    return ClientHooks().CurrentUserId ? ClientHooks().CurrentUserId() : QStringLiteral("0");
}

QString HookUserName() {
    return ClientHooks().CurrentUserName ? ClientHooks().CurrentUserName() : QString();
}

int HookUserType() { return ClientHooks().CurrentUserType ? ClientHooks().CurrentUserType() : 0; }

QString HookTranslate(const QString& key) {
    return ClientHooks().Translate ? ClientHooks().Translate(key) : key;
}
