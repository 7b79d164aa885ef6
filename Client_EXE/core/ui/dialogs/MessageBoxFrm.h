#pragma once

#include <QDialog>
#include <QMutex>
#include <QSize>
#include <QString>

#include <functional>

namespace Ui {
class MessageBoxFrm;
}

// Results of the message box.
enum TMessageBoxResult { mrOk = 1, mrClosed = 2, mrYes = 6, mrNo = 7 };
// Pictures: any other value shows none.
enum TMessageBoxIcon { miWarning = 0, miError = 1, miConfirm = 3, miNone = 2 };
// Buttons, as bits.
enum TMessageBoxButton { mbYes = 1, mbNo = 2, mbOk = 4 };

// The program's own modal message box: a picture, the text and any of OK, Yes and No.
class TMessageBoxFrm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ButtonPanelWidth = 108;
    static constexpr int TextBorder = 20;
    static constexpr int IconColumnWidth = 81;
    static constexpr int HeaderHeight = 15;
    static constexpr int FooterHeight = 41;
    static constexpr int IconTop = 16;
    static constexpr int IconSize = 64;

    explicit TMessageBoxFrm(QWidget* parent = nullptr);
    ~TMessageBoxFrm() override;

    // Lays the box out for the text; screenWidth limits the text to a third of it.
    void Build(const QString& text, int buttons, int iconKind, const QString& caption,
               int screenWidth);
    int ButtonCount() const { return Buttons; }
    bool HasIcon() const { return IconShown; }

    // The client size for a text whose one-line width is textWidth and whose height, once
    // wrapped at the label's width, is labelHeight(labelWidth).
    static QSize ClientSize(int textWidth, int buttonCount, bool icon, int screenWidth,
                            const std::function<int(int)>& labelHeight);

    void reject() override; // the close box

private:
    void Click(int result, const char* name);

    Ui::MessageBoxFrm* ui;
    int Buttons = 0;
    bool IconShown = false;
};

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

int ShowMessageBox(const QString& text, const QString& caption, int iconKind, QWidget* owner,
                   int buttons);
int ShowMessageBoxCaption(const QString& text, const QString& caption, int iconKind, int buttons);
int ShowMessageBoxIcon(const QString& text, int iconKind, int buttons);
int ShowMessageBoxFor(const QString& text, int iconKind, int buttons, QWidget* owner);
void ShowPlainMessage(const QString& text);

// Number of boxes on screen; any thread may ask.
void IncOpenMessageBoxCount();
void DecOpenMessageBoxCount();
bool IsMessageBoxOpen();
