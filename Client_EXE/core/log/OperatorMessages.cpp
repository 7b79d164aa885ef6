#include "OperatorMessages.h"

#include "Globals.h"
#include "ProgramLog.h"

namespace {
IOperatorMessages* Windows() {
    return Globals ? Globals->Messages.Get() : nullptr;
}
} // namespace

int TellOperator(const QString& text, const QString& caption, int icon, int buttons) {
    const TShownMessage message{text, caption, icon, buttons};
    if (!MessageBoxSeam)
        if (IOperatorMessages* windows = Windows())
            return windows->Show(message);
    // The box logs what it shows; a message nobody shows is logged all the same.
    ProgramLog(QStringLiteral("* [MSG] ") + text);
    return MessageBoxSeam ? MessageBoxSeam(message) : int(mrClosed);
}

void TellOperatorPlain(const QString& text) {
    TellOperator(text, QString(), miNone, mbOk);
}

TConnectWait::TConnectWait() {
    if (!Globals || !Globals->Messages.IsConnected())
        return;
    FShown = Globals->Messages.Get();
    FShown->ShowConnectWait();
}

void TConnectWait::Close() {
    if (!FShown)
        return;
    FShown->HideConnectWait();
    FShown = nullptr;
}
