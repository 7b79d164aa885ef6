#pragma once

#include "Wiring.h"

#include <QString>

// Results of the message box.
enum TMessageBoxResult { mrOk = 1, mrClosed = 2, mrYes = 6, mrNo = 7 };
// Pictures: any other value shows none.
enum TMessageBoxIcon { miWarning = 0, miError = 1, miConfirm = 3, miNone = 2 };
// Buttons, as bits.
enum TMessageBoxButton { mbYes = 1, mbNo = 2, mbOk = 4 };

// One message as the program shows it to the operator.
struct TShownMessage {
    QString Text;
    QString Caption;
    int Icon = miNone;
    int Buttons = mbOk;
};

// The operator's message boxes and the wait window around a database connect. The program owns
// one (the windows' own) and hands it to every part that tells the operator something; the link,
// the session and the settings reach it through a port, without knowing any window. Tests hand
// in one that records each message and answers for the operator.
class IOperatorMessages {
public:
    virtual ~IOperatorMessages() = default;
    // Shows the message (and logs it) and waits for the operator; the button clicked
    // (TMessageBoxResult).
    virtual int Show(const TShownMessage& message) = 0;
    virtual void ShowConnectWait() = 0;
    virtual void HideConnectWait() = 0;
};

using TOperatorMessagesPort = TPort<IOperatorMessages>;
// The boxes behind the port; nullptr while it is unconnected (a part used without the program).
IOperatorMessages* ConnectedBoxes(const TOperatorMessagesPort& port);

// The message in the boxes handed in; with none it is only logged and the answer is mrClosed.
int TellOperator(IOperatorMessages* messages, const QString& text, const QString& caption, int icon,
                 int buttons);
int TellOperator(const TOperatorMessagesPort& messages, const QString& text, const QString& caption,
                 int icon, int buttons);
// A message with no picture and only OK.
void TellOperatorPlain(IOperatorMessages* messages, const QString& text);
void TellOperatorPlain(const TOperatorMessagesPort& messages, const QString& text);

// The wait window while a database connect runs, when there are windows.
class TConnectWait {
public:
    explicit TConnectWait(const TOperatorMessagesPort& messages);
    ~TConnectWait() { Close(); }
    TConnectWait(const TConnectWait&) = delete;
    TConnectWait& operator=(const TConnectWait&) = delete;
    void Close();

private:
    IOperatorMessages* FShown = nullptr;
};
