#include "MaskedEditColumn.h"

#include "TimeText.h"

#include <QKeyEvent>
#include <QStringList>
#include <QTime>

MaskedTimeControl::MaskedTimeControl(QWidget* parent) : QLineEdit(parent) {
    // "0": a digit or a blank; "_" marks the blanks while editing.
    setInputMask(QStringLiteral("00:00:00;_"));
}

QString MaskedTimeControl::CleanText(const QString& maskedText) {
    QString text = maskedText;
    text.remove(QLatin1Char('_'));
    QStringList parts = text.split(QLatin1Char(':'));
    for (QString& part : parts)
        if (part.trimmed().isEmpty())
            part = QStringLiteral("00");
    return parts.join(QLatin1Char(':'));
}

QString MaskedTimeControl::EditingText() const {
    return CleanText(displayText());
}

void MaskedTimeControl::ApplyEditingText() {
    setText(EditingText());
}

void MaskedTimeControl::SetValue(const QVariant& value) {
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
        value.typeId() == QMetaType::Double) {
        setText(TimeText(value.toInt()));
        return;
    }
    // Shown in the mask's own form: a locale's long time form would not fit "##:##:##".
    const QString text = value.toString().trimmed();
    QTime time = QTime::fromString(text, QStringLiteral("H:m:s"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("H:m"));
    setText(time.isValid() ? time.toString(QStringLiteral("HH:mm:ss"))
                           : MaskedEditColumn::DefaultValue);
}

// Home, End and the arrows move the cursor in the cell; the grid does not take them.
bool MaskedTimeControl::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            QLineEdit::keyPressEvent(static_cast<QKeyEvent*>(event));
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QLineEdit::event(event);
}

QWidget* MaskedEditColumn::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    auto* editor = new MaskedTimeControl(parent);
    editor->setFont(option.font);
    editor->setPalette(option.palette);
    // Every change reaches the grid at once, so the value is taken however the cell is left.
    connect(editor, &QLineEdit::textEdited, this,
            [this, editor] { emit const_cast<MaskedEditColumn*>(this)->commitData(editor); });
    return editor;
}

void MaskedEditColumn::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* control = static_cast<MaskedTimeControl*>(editor);
    const QVariant value = index.data(Qt::EditRole);
    const QString text = value.isNull() ? QString() : value.toString();
    if (!text.isEmpty() && control->EditingText() == MaskedTimeControl::CleanText(text))
        return; // the cell echoes the editor's own text: leave the cursor where it is
    control->setText(text.isEmpty() ? DefaultValue : text);
}

void MaskedEditColumn::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    auto* control = static_cast<MaskedTimeControl*>(editor);
    const QString text = control->EditingText();
    model->setData(index, text, Qt::EditRole);
}
