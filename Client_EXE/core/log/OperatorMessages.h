#pragma once

#include <QString>

#include <functional>

// Results of the message box.
enum TMessageBoxResult { mrOk = 1, mrClosed = 2, mrYes = 6, mrNo = 7 };
// Pictures: any other value shows none.
enum TMessageBoxIcon { miWarning = 0, miError = 1, miConfirm = 3, miNone = 2 };
// Buttons, as bits.
enum TMessageBoxButton { mbYes = 1, mbNo = 2, mbOk = 4 };

// One message as the program shows it, for a test that plays the operator.
struct TShownMessage {
    QString Text;
    QString Caption;
    int Icon = miNone;
    int Buttons = mbOk;
};
// Tests answer the program's message boxes through this instead of a modal loop: it gets
// every message and returns the button the operator clicked.
inline std::function<int(const TShownMessage&)> MessageBoxSeam;

// What the link, the session and the settings show the operator, without knowing any window:
// the program's message box and the wait window around a database connect. The windows
// implement it; the program connects it to Globals' port.
class IOperatorMessages {
public:
    virtual ~IOperatorMessages() = default;
    // Shows the message and waits for the operator; the button clicked (TMessageBoxResult).
    virtual int Show(const TShownMessage& message) = 0;
    virtual void ShowConnectWait() = 0;
    virtual void HideConnectWait() = 0;
};

// The message through Globals' port, or to the test's seam; mrClosed when there is neither.
int TellOperator(const QString& text, const QString& caption, int icon, int buttons);
// A message with no picture and only OK.
void TellOperatorPlain(const QString& text);

// The wait window while a database connect runs, when there are windows.
class TConnectWait {
public:
    TConnectWait();
    ~TConnectWait() { Close(); }
    TConnectWait(const TConnectWait&) = delete;
    TConnectWait& operator=(const TConnectWait&) = delete;
    void Close();

private:
    IOperatorMessages* FShown = nullptr;
};
