/*
 * Lets callers use the session, translation and window hooks without testing them: each Hook
 * function calls its hook when filled and otherwise uses a default.
 */
#include "ClientHooks.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "WindowHandler.h"

// Built on the first call, so it can be used regardless of the order in which static objects are
// set up.
TClientHooks& ClientHooks() {
    static TClientHooks hooks;
    return hooks;
}

// Calling an empty std::function throws, hence the test first.
QString HookUserId() {
    return ClientHooks().CurrentUserId ? ClientHooks().CurrentUserId() : QStringLiteral("0");
}

QString HookUserName() {
    return ClientHooks().CurrentUserName ? ClientHooks().CurrentUserName() : QString();
}

int HookUserType() {
    return ClientHooks().CurrentUserType ? ClientHooks().CurrentUserType() : 0;
}

QString HookTranslate(const QString& key) {
    return ClientHooks().Translate ? ClientHooks().Translate(key) : Tr(key);
}

void HookShowPlainMessage(const QString& text) {
    if (ClientHooks().ShowPlainMessage)
        ClientHooks().ShowPlainMessage(text);
    else
        ShowPlainMessage(text);
}

void HookShowMessageBox(const QString& text, const QString& caption, int icon, int buttons) {
    if (ClientHooks().ShowMessageBox)
        ClientHooks().ShowMessageBox(text, caption, icon, buttons);
    else
        ShowMessageBox(text, caption, icon, nullptr, buttons);
}

// The loop condition does the closing, so the body is empty; it ends at the first call that
// returns false.
void HookCloseReportPreviews() {
    if (ClientHooks().CloseReportPreviews)
        ClientHooks().CloseReportPreviews();
    else // bounded: a window that refuses to close must not hold the loop
        for (int i = 0;
             i < 64 && TWindowHandler::CloseWindowByClassPart(QStringLiteral("TppPrintPreview"));
             ++i) {
        }
}
