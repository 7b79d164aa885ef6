/*
 * Lets the operator assign keys to commands in three lists and stores the outcome. The runner
 * copies the shortcut list into the rows, shows the dialog, and on OK copies the rows back and
 * saves them to the table. Until then the edits live in the rows alone, so Cancel needs no undo.
 * Key presses reach the assignment code through the event filter on the lists, or through the
 * dialog's own key handler for Esc. The global shortcut hook must be off meanwhile, or it would
 * take the keys first.
 */
#include "ShortcutsConfigFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"
#include "ShortcutList.h"

#include "ui_ShortcutsConfigFrm.h"

#include <QKeyEvent>
#include <QTreeWidget>

namespace {
// The id is kept on column 0 and the key on column 1. The key is read from this data and not from
// the cell's text, which may be a translated "no shortcut" wording.
constexpr int IdRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 1;
const QColor KeyCellColor(192, 192, 192);

QList<QTreeWidgetItem*> Rows(QTreeWidget* list) {
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i);
    return rows;
}
} // namespace

TShortcutsConfigFrm::TShortcutsConfigFrm(QWidget* parent)
    : QDialog(parent), ui(new Ui::TShortcutsConfigFrm) {
    ui->setupUi(this);
    TranslateForm(this);
    for (QTreeWidget* list : Lists()) {
        list->setHeaderLabels({Tr(QStringLiteral("ShortcutCommand")),
                               Tr(QStringLiteral("ShortcutKey"))});
        // The filter sees a key before the tree does, which would otherwise use letters to search
        // its rows.
        list->installEventFilter(this);
    }
    connect(ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TShortcutsConfigFrm::~TShortcutsConfigFrm() {
    delete ui;
}

QList<QTreeWidget*> TShortcutsConfigFrm::Lists() const {
    return {ui->NoLangGeneralShortcutsLsv, ui->NoLangEventsWindowShortcutsLsv,
            ui->NoLangListWindowShortcutsLsv};
}

void TShortcutsConfigFrm::Fill(const TShortcutList& list) {
    for (QTreeWidget* view : Lists()) {
        view->clear();
        // The "tag" property set on the widget is the item type the list shows. Items whose type
        // matches no tag get no row, and Store leaves their keys alone.
        const int tag = view->property("tag").toInt();
        if (tag <= 0)
            continue;
        for (const TShortcutItem& item : list.Items()) {
            if (item.Type != tag)
                continue;
            auto* row = new QTreeWidgetItem(view);
            row->setText(0, Tr(item.Name));
            row->setData(0, IdRole, item.Id);
            row->setBackground(1, KeyCellColor);
            SetRowKey(row, item.Key);
        }
        // A current row is needed for a key press to have a target.
        if (view->topLevelItemCount() > 0)
            view->setCurrentItem(view->topLevelItem(0));
    }
    FitColumns();
}

void TShortcutsConfigFrm::Store(TShortcutList& list) const {
    for (QTreeWidget* view : Lists())
        for (QTreeWidgetItem* row : Rows(view))
            list.SetShortcutById(row->data(0, IdRole).toInt(), RowKey(row));
}

int TShortcutsConfigFrm::RowKey(const QTreeWidgetItem* row) {
    return row ? row->data(1, KeyRole).toInt() : 0;
}

void TShortcutsConfigFrm::SetRowKey(QTreeWidgetItem* row, int key) {
    row->setData(1, KeyRole, key);
    row->setText(1, key ? TShortcutList::TextOfKey(key) : Tr(QStringLiteral("No_Shortcut")));
}

bool TShortcutsConfigFrm::KeyPressed(QTreeWidget* list, const QKeyEvent& press) {
    QTreeWidgetItem* row = list ? list->currentItem() : nullptr;
    if (!row)
        return false;
    const int key = press.key();
    // The mask drops flags such as the keypad one, which would otherwise make the comparison with
    // Ctrl alone fail.
    const Qt::KeyboardModifiers modifiers =
        press.modifiers() &
        (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool function = TShortcutList::IsFunctionOrEscape(key);
    // Anything but a function key, Esc or a pure Ctrl combination ends in this branch. Apart from
    // the navigation keys it clears the row's key: both a plain A and Ctrl+Shift+N remove the
    // assignment.
    if (!function && modifiers != Qt::ControlModifier) {
        // Moving through the list and between the controls stays as usual.
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Tab ||
            key == Qt::Key_Backtab)
            return false;
        SetRowKey(row, 0);
        return true;
    }
    // Stays 0 for Ctrl by itself and for Ctrl+C, V and X, so these clear the row too. For Ctrl+N
    // the text "Ctrl+N" is built and read back, which gives the same combined value that a stored
    // "Ctrl+N" loads as.
    int value = 0;
    if (function)
        value = key; // taken without Ctrl even when it is held
    else if (key != Qt::Key_Control && key != Qt::Key_C && key != Qt::Key_V && key != Qt::Key_X)
        value = TShortcutList::KeyOfText(QStringLiteral("Ctrl+") +
                                         TShortcutList::TextOfKey(key));
    // A key belongs to one command only.
    if (value != 0)
        for (QTreeWidget* view : Lists())
            for (QTreeWidgetItem* other : Rows(view))
                if (other != row && RowKey(other) == value)
                    SetRowKey(other, 0);
    SetRowKey(row, value);
    return true;
}

bool TShortcutsConfigFrm::eventFilter(QObject* watched, QEvent* event) {
    if (auto* list = qobject_cast<QTreeWidget*>(watched);
        list && Lists().contains(list) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* press = static_cast<QKeyEvent*>(event);
        // Esc anywhere is a key for the general tab's command.
        QTreeWidget* target = press->key() == Qt::Key_Escape ? Lists().first() : list;
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the key as a normal press, which is then
            // handled below, instead of triggering a shortcut of the dialog.
            event->accept();
            return true;
        }
        if (KeyPressed(target, *press))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TShortcutsConfigFrm::keyPressEvent(QKeyEvent* event) {
    // Esc does not close the dialog: it is a key for the general tab's command.
    if (event->key() == Qt::Key_Escape) {
        // Reached when the focus is outside the lists, for example on a button. The result is
        // ignored, so Esc does not close the dialog even when no row is selected.
        KeyPressed(Lists().first(), *event);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TShortcutsConfigFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitColumns();
}

void TShortcutsConfigFrm::FitColumns() {
    for (QTreeWidget* list : Lists()) {
        // Both columns get half the width less a small margin: a list 300 wide gives 146 each.
        // Very narrow lists stop at 20.
        const int width = qMax(20, list->width() / 2 - 4);
        list->setColumnWidth(0, width);
        list->setColumnWidth(1, width);
    }
}

TShortcutsDialogRunner::TShortcutsDialogRunner(TShortcutList& list, const TShortcutTable& table,
                                               IOperatorMessages* boxes,
                                               IDialogRunner<TShortcutsConfigFrm>* runner,
                                               QWidget* owner)
    : FList(list), FTable(table), FBoxes(boxes),
      FRunner(runner ? *runner : ModalDialogRunner<TShortcutsConfigFrm>()), FOwner(owner) {}

void TShortcutsDialogRunner::ShowShortcuts() {
    // Keys pressed in the dialog are keys being assigned, not commands.
    const bool hook = FList.HookEnabled();
    FList.SetHookEnabled(false);
    {
        TShortcutsConfigFrm dialog(FOwner);
        dialog.Fill(FList);
        FRunner.Run(dialog);
        if (dialog.result() == QDialog::Accepted) {
            // Save writes what the list holds, so the rows must be stored into it first. This copy
            // is what brings the running keys back if the save fails.
            const QList<TShortcutItem> before = FList.Items();
            dialog.Store(FList);
            try {
                FTable.Save(FList);
            } catch (const std::exception& e) {
                // Restored by id, which puts back the key of every item the dialog may have
                // changed.
                for (const TShortcutItem& item : before)
                    FList.SetShortcutById(item.Id, item.Key);
                ProgramLog(QStringLiteral("[Shortcuts] The keys could not be stored: %1")
                               .arg(QString::fromUtf8(e.what())));
                ShowMessageBoxIcon(FBoxes, Tr(QStringLiteral("ShortcutsNotSaved")), miError,
                                   mbOk);
            }
        }
    }
    FList.SetHookEnabled(hook);
    CommitTransaction(FTable.Connection(), true);
}
