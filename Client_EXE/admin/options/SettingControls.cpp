/*
 * Makes a widget for a settings row, shows a value in it and reads the value back. Each of the
 * three functions switches on the row's kind and the casts are static, so the row passed to
 * ShowSettingValue or SettingValueShown must be the one the control was created from. Values
 * travel as QVariant in ShownSetting's form: a list position for a Choice, a QColor for a colour,
 * an id or null for a reaction or SMS template. A kind added to one switch has to be added to the
 * others.
 */
#include "SettingControls.h"

#include "Language.h"
#include "ReactionFrm.h"

#include <QRegularExpressionValidator>
#include <QSignalBlocker>

TSettingColorButton::TSettingColorButton(IColorChooser* colors, QWidget* parent)
    : QPushButton(parent), FColors(colors) {
    // Buttons in a QDialog are auto-default, so without this the Enter key could open the colour
    // chooser instead of reaching the dialog's default button.
    setAutoDefault(false);
    setFixedSize(64, 22);
    connect(this, &QPushButton::clicked, this, &TSettingColorButton::Choose);
}

// Does not emit ColorChosen, so filling the swatch from stored settings is not taken for a choice
// by the operator.
void TSettingColorButton::SetColor(const QColor& color) {
    FColor = color;
    setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(color.name()));
}

void TSettingColorButton::Choose() {
    // The chooser works on a copy, so a cancelled or invalid choice leaves both FColor and the
    // painted swatch as they were.
    QColor color = FColor;
    if (!FColors || !FColors->ChooseColor(color, this) || !color.isValid())
        return;
    SetColor(color);
    emit ColorChosen();
}

namespace {
// The name is the visible text and the id the item's data, which ShowSettingValue searches and
// SettingValueShown returns. A null list leaves the box empty.
void FillIdNames(QComboBox* box, const TIdNames* names) {
    if (!names)
        return;
    for (const auto& item : *names)
        box->addItem(item.second, item.first);
}
} // namespace

QWidget* CreateSettingControl(const TSettingRow& row, const TSettingLookups& lookups,
                              QWidget* parent) {
    QWidget* control = nullptr;
    switch (row.Kind) {
    case TSettingControl::Check:
        control = new QCheckBox(Tr(QString::fromUtf8(row.Key)), parent);
        break;
    case TSettingControl::Spin: {
        // The refresh interval has the range 1 to 180 and the replacement 1, so its box takes 0 to
        // 99999; a typed 500 is stored as 1, where a box limited to 180 would not let it be
        // entered.
        auto* spin = new QSpinBox(parent);
        // A value that is replaced rather than clamped must be typed before it is replaced.
        if (row.OutOfRange >= 0)
            spin->setRange(qMin(0, row.Min), 99999);
        else
            spin->setRange(row.Min, row.Max);
        control = spin;
        break;
    }
    case TSettingControl::Hex: {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(row.Max);
        // The count starts at 0 so that the field may be emptied, which is stored as an empty
        // cell.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,%1}").arg(row.Max)), edit));
        control = edit;
        break;
    }
    case TSettingControl::Line: {
        auto* edit = new QLineEdit(parent);
        if (row.Max > 0)
            edit->setMaxLength(row.Max);
        // The validator lets an incomplete code stand while it is being typed, so text() can
        // return one; StoreSetting matches the pattern again before storing.
        if (row.Pattern)
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QString::fromUtf8(row.Pattern)), edit));
        control = edit;
        break;
    }
    case TSettingControl::Reaction:
    case TSettingControl::SmsTemplate: {
        auto* box = new QComboBox(parent);
        FillIdNames(box, row.Kind == TSettingControl::Reaction ? lookups.Reactions
                                                               : lookups.SmsTemplates);
        control = box;
        break;
    }
    case TSettingControl::Sound: {
        auto* box = new QComboBox(parent);
        box->addItems(lookups.Sounds);
        control = box;
        break;
    }
    case TSettingControl::Choice: {
        auto* box = new QComboBox(parent);
        // Only the caption goes into the box. The value is the position, so the items must stay in
        // the order SettingItems gives.
        for (const auto& item : SettingItems(row))
            box->addItem(Tr(item.second));
        control = box;
        break;
    }
    case TSettingControl::Color:
        control = new TSettingColorButton(lookups.Colors, parent);
        break;
    }
    // This is the name FindSettingRow searches for, so a row can be found again from its widget.
    control->setObjectName(QString::fromUtf8(row.Control));
    // The caption comes from the row's key, not from the control's name.
    control->setProperty("noLang", true);
    return control;
}

void ShowSettingValue(QWidget* control, const TSettingRow& row, const QVariant& shown) {
    // toggled and valueChanged also fire when a program sets the value, so without the blocker a
    // slot connected by WatchSettingControl would run here.
    const QSignalBlocker quiet(control);
    switch (row.Kind) {
    case TSettingControl::Check:
        static_cast<QCheckBox*>(control)->setChecked(shown.toBool());
        break;
    case TSettingControl::Spin:
        static_cast<QSpinBox*>(control)->setValue(shown.toInt());
        break;
    case TSettingControl::Hex:
    case TSettingControl::Line:
        static_cast<QLineEdit*>(control)->setText(shown.toString());
        break;
    case TSettingControl::Reaction:
    case TSettingControl::SmsTemplate: {
        auto* box = static_cast<QComboBox*>(control);
        // Null clears the selection. An id that is not in the list gives -1 from findData as well,
        // and then reads back as null.
        box->setCurrentIndex(shown.isNull() ? -1 : box->findData(shown.toLongLong()));
        break;
    }
    case TSettingControl::Sound: {
        auto* box = static_cast<QComboBox*>(control);
        const QString name = shown.toString();
        // MatchFixedString ignores case, so a stored "ALARM.WAV" selects "alarm.wav" instead of
        // adding a second entry.
        int index = box->findText(name, Qt::MatchFixedString);
        // A file the folder does not hold stays the choice until the operator picks another.
        if (index < 0 && !name.isEmpty()) {
            box->addItem(name);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
        break;
    }
    case TSettingControl::Choice:
        static_cast<QComboBox*>(control)->setCurrentIndex(shown.toInt());
        break;
    case TSettingControl::Color:
        static_cast<TSettingColorButton*>(control)->SetColor(shown.value<QColor>());
        break;
    }
}

QVariant SettingValueShown(const QWidget* control, const TSettingRow& row) {
    switch (row.Kind) {
    case TSettingControl::Check:
        return static_cast<const QCheckBox*>(control)->isChecked();
    case TSettingControl::Spin:
        return static_cast<const QSpinBox*>(control)->value();
    case TSettingControl::Hex:
    case TSettingControl::Line:
        return static_cast<const QLineEdit*>(control)->text();
    case TSettingControl::Reaction:
    case TSettingControl::SmsTemplate: {
        const auto* box = static_cast<const QComboBox*>(control);
        // No selection is returned as a null QVariant, which keeps it apart from a real id of 0.
        return box->currentIndex() < 0 ? QVariant() : QVariant(box->currentData().toLongLong());
    }
    case TSettingControl::Sound:
        return static_cast<const QComboBox*>(control)->currentText();
    case TSettingControl::Choice:
        return static_cast<const QComboBox*>(control)->currentIndex();
    case TSettingControl::Color:
        return static_cast<const TSettingColorButton*>(control)->Color();
    }
    return {};
}
