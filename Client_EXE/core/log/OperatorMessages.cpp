/*
 * Routes messages and the connect wait window to the operator's boxes, when there are any. The
 * port overloads look them up with ConnectedBoxes and pass on to the pointer versions, where a
 * message without boxes is logged instead.
 */
#include "OperatorMessages.h"

#include "ProgramLog.h"

IOperatorMessages* ConnectedBoxes(const TOperatorMessagesPort& port) {
    return port.IsConnected() ? port.Get() : nullptr;
}

int TellOperator(IOperatorMessages* messages, const QString& text, const QString& caption, int icon,
                 int buttons) {
    if (messages)
        return messages->Show({text, caption, icon, buttons});
    // The box logs what it shows; a message nobody shows is logged all the same.
    ProgramLog(QStringLiteral("* [MSG] ") + text);
    return mrClosed;
}

int TellOperator(const TOperatorMessagesPort& messages, const QString& text, const QString& caption,
                 int icon, int buttons) {
    return TellOperator(ConnectedBoxes(messages), text, caption, icon, buttons);
}

void TellOperatorPlain(IOperatorMessages* messages, const QString& text) {
    TellOperator(messages, text, QString(), miNone, mbOk);
}

void TellOperatorPlain(const TOperatorMessagesPort& messages, const QString& text) {
    TellOperatorPlain(ConnectedBoxes(messages), text);
}

// The boxes found now are kept until Close, so they must outlive this object.
TConnectWait::TConnectWait(const TOperatorMessagesPort& messages)
    : FShown(ConnectedBoxes(messages)) {
    if (FShown)
        FShown->ShowConnectWait();
}

void TConnectWait::Close() {
    if (!FShown)
        return;
    FShown->HideConnectWait();
    // Cleared so that the destructor does not hide the window again after an early Close.
    FShown = nullptr;
}
