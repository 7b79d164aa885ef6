#pragma once

#include "OperatorMessages.h"

#include <QDialog>
#include <QMutex>
#include <QSize>
#include <QString>

#include <functional>

namespace Ui {
class MessageBoxFrm;
}

class TWaitFrm;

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

// The program's message boxes and connect wait window: each message in a TMessageBoxFrm shown
// modally. The program owns one and hands it to the parts and forms that tell the operator
// something.
class TOperatorMessageBoxes : public QObject, public IOperatorMessages {
    Q_OBJECT
public:
    explicit TOperatorMessageBoxes(QObject* parent = nullptr) : QObject(parent) {}
    ~TOperatorMessageBoxes() override;

    int Show(const TShownMessage& message) override;
    void ShowConnectWait() override;
    void HideConnectWait() override;

    // Whether a box is on screen; any thread may ask. The count is kept while a box is shown.
    bool IsBoxOpen() const;
    void BoxOpened();
    void BoxClosed();

private:
    mutable QMutex FLock;
    int FOpenBoxes = 0;
    TWaitFrm* FWait = nullptr;
};

// The message in `boxes`, with the caption, picture and buttons given; the button clicked.
// Without boxes it is only logged (TellOperator).
int ShowMessageBox(IOperatorMessages* boxes, const QString& text, const QString& caption,
                   int iconKind, QWidget* owner, int buttons);
int ShowMessageBoxCaption(IOperatorMessages* boxes, const QString& text, const QString& caption,
                          int iconKind, int buttons);
int ShowMessageBoxIcon(IOperatorMessages* boxes, const QString& text, int iconKind, int buttons);
int ShowMessageBoxFor(IOperatorMessages* boxes, const QString& text, int iconKind, int buttons,
                      QWidget* owner);
void ShowPlainMessage(IOperatorMessages* boxes, const QString& text);
