#pragma once
// The controls of the settings rows: each made from its row, filled with what the row's value
// shows and read back. A page of the options dialog is a column of these.

#include "OptionsData.h"
#include "SettingRows.h"

#include <QPushButton>
#include <QStringList>

class IColorChooser;

// What the choices offer.
struct TSettingLookups {
    const TIdNames* Reactions = nullptr;
    const TIdNames* SmsTemplates = nullptr;
    QStringList Sounds; // file names of the program's sounds
    IColorChooser* Colors = nullptr;
};

// A colour swatch: clicking it asks for another colour.
class TSettingColorButton : public QPushButton {
    Q_OBJECT
public:
    TSettingColorButton(IColorChooser* colors, QWidget* parent = nullptr);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);

signals:
    // The operator chose a colour.
    void ColorChosen();

private:
    void Choose();
    IColorChooser* FColors;
    QColor FColor;
};

// The control of the row, named as the row says.
QWidget* CreateSettingControl(const TSettingRow& row, const TSettingLookups& lookups,
                              QWidget* parent);
// Shows the value (as ShownSetting gives it) without counting it as the operator's change.
void ShowSettingValue(QWidget* control, const TSettingRow& row, const QVariant& shown);
// What the control shows now, in ShownSetting's form.
QVariant SettingValueShown(const QWidget* control, const TSettingRow& row);
// Calls the receiver's slot whenever the operator changes the control.
template <class R, class S>
void WatchSettingControl(QWidget* control, const TSettingRow& row, R* receiver, S slot);

// ---- template ----
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

template <class R, class S>
void WatchSettingControl(QWidget* control, const TSettingRow& row, R* receiver, S slot) {
    switch (row.Kind) {
    case TSettingControl::Check:
        QObject::connect(static_cast<QCheckBox*>(control), &QCheckBox::toggled, receiver, slot);
        break;
    case TSettingControl::Spin:
        QObject::connect(static_cast<QSpinBox*>(control), &QSpinBox::valueChanged, receiver, slot);
        break;
    case TSettingControl::Hex:
    case TSettingControl::Line:
        QObject::connect(static_cast<QLineEdit*>(control), &QLineEdit::textEdited, receiver, slot);
        break;
    case TSettingControl::Reaction:
    case TSettingControl::SmsTemplate:
    case TSettingControl::Sound:
    case TSettingControl::Choice:
        QObject::connect(static_cast<QComboBox*>(control), &QComboBox::activated, receiver, slot);
        break;
    case TSettingControl::Color:
        QObject::connect(static_cast<TSettingColorButton*>(control),
                         &TSettingColorButton::ColorChosen, receiver, slot);
        break;
    }
}
