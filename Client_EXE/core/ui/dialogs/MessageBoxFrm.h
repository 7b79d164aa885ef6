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

class TWaitFrm;

// The program's message boxes and connect wait window for the parts below the windows.
class TOperatorMessageBoxes : public QObject, public IOperatorMessages {
    Q_OBJECT
public:
    explicit TOperatorMessageBoxes(QObject* parent = nullptr) : QObject(parent) {}
    ~TOperatorMessageBoxes() override;

    int Show(const TShownMessage& message) override;
    void ShowConnectWait() override;
    void HideConnectWait() override;

private:
    TWaitFrm* FWait = nullptr;
};
