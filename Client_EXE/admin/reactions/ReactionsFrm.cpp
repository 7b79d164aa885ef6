/*
 * Shows the reactions read over the module's connection in a grid and lets the operator add,
 * change and delete them. TReactionsDialogRunner::ShowReactions calls the free ShowReactions,
 * which builds the form, fills it with FormShow and only then runs it. The button handlers work
 * through the editor or the reactions table and finish in LoadList, which rebuilds the model and
 * sets the buttons again. The id kept in a row's first cell ties that row to its stored reaction.
 * FReactionsChanged carries the outcome back to the runner, which commits and, after a change, has
 * the server reload.
 */
#include "ReactionsFrm.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"
#include "Session.h"
#include "WheelRows.h"

#include "ui_ReactionsFrm.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <memory>

namespace {
// The order is the model's column order: the titles in FormShow follow it, and rcAlarm must stay
// last because LoadList creates cells 0 to rcAlarm. A further column also changes the 7 given to
// the model in the constructor.
enum TReactionColumn { rcName, rcSound, rcPriority, rcType, rcColor, rcBackground, rcAlarm };
constexpr int IdRole = Qt::UserRole + 1;

// A colour cell is its colour, also on the current row, framed so white shows on white.
class TSwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // drawRect with a one-pixel pen reaches one pixel beyond its rectangle on the right and at
        // the bottom, hence -3 against 2. In a cell 20 pixels wide the frame covers pixels 2 to
        // 17, leaving two free at either side.
        const QRect cell = option.rect.adjusted(2, 2, -3, -3);
        painter->save();
        painter->fillRect(option.rect, option.palette.base());
        // The highlight lies under the swatch, so a selected cell shows it only as a margin round
        // the colour.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        painter->fillRect(cell, index.data(Qt::BackgroundRole).value<QBrush>());
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawRect(cell);
        painter->restore();
    }
};
} // namespace

TReactionsFrm::TReactionsFrm(TSession& session, TConnectionsModule* module,
                             IDialogRunner<TReactionFrm>& editors, IColorChooser& colors,
                             const QString& soundsDir, QWidget* parent)
    : QDialog(parent), ui(new Ui::TReactionsFrm), FSession(session), FModule(module),
      FEditors(editors), FColors(colors), FSoundsDir(soundsDir),
      FModel(new QStandardItemModel(0, 7, this)) {
    ui->setupUi(this);
    ui->ReactionsDbg->setModel(FModel);
    ui->ReactionsDbg->verticalHeader()->hide();
    ui->ReactionsDbg->horizontalHeader()->setStretchLastSection(true);
    // A view does not own its delegate; the form as parent frees it. One object serves both colour
    // columns.
    auto* swatches = new TSwatchDelegate(this);
    ui->ReactionsDbg->setItemDelegateForColumn(rcColor, swatches);
    ui->ReactionsDbg->setItemDelegateForColumn(rcBackground, swatches);
    WheelMovesCurrentRow(ui->ReactionsDbg);
    connect(ui->NewBtn, &QPushButton::clicked, this, &TReactionsFrm::NewBtnClick);
    connect(ui->ChangeBtn, &QPushButton::clicked, this, &TReactionsFrm::ChangeBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TReactionsFrm::DeleteBtnClick);
    connect(ui->CloseBtn, &QPushButton::clicked, this, &TReactionsFrm::reject);
    connect(ui->ReactionsDbg, &QTableView::doubleClicked, this, [this] {
        if (ui->ChangeBtn->isEnabled())
            ChangeBtnClick();
    });
}

TReactionsFrm::~TReactionsFrm() {
    delete ui;
}

void TReactionsFrm::FormShow() {
    const QStringList titles{Tr(QStringLiteral("Name")),     Tr(QStringLiteral("Sound")),
                             Tr(QStringLiteral("Priority")), Tr(QStringLiteral("Type")),
                             Tr(QStringLiteral("Color")),    Tr(QStringLiteral("BackgroundColor")),
                             Tr(QStringLiteral("Alarm"))};
    FModel->setHorizontalHeaderLabels(titles);
    LoadList(0);
}

qint64 TReactionsFrm::CurrentId() const {
    // Only column 0 carries the id, so it is read there whichever column is current.
    const QModelIndex current = ui->ReactionsDbg->currentIndex();
    return current.isValid() ? FModel->index(current.row(), 0).data(IdRole).toLongLong() : 0;
}

void TReactionsFrm::LoadList(qint64 currentId) {
    // Read before the model is emptied: when List throws, the old rows are still in place. Without
    // a module the list is simply empty.
    const QList<TReaction> reactions =
        FModule ? TReactionsTable(FModule->MSConnection).List() : QList<TReaction>();
    FModel->setRowCount(0);
    // Row 0 stays the choice when no id matches, as after FormShow's 0 or for a reaction that is
    // gone.
    int currentRow = 0;
    for (const TReaction& r : reactions) {
        QList<QStandardItem*> row;
        for (int c = 0; c <= rcAlarm; ++c)
            row << new QStandardItem;
        row[rcName]->setText(r.Name);
        row[rcName]->setData(r.Id, IdRole);
        row[rcSound]->setText(r.Sound);
        row[rcPriority]->setText(QString::number(r.Priority));
        row[rcType]->setText(ReactionTypeName(r.Type));
        row[rcColor]->setBackground(ColorFromBgr(r.Color));
        row[rcBackground]->setBackground(ColorFromBgr(r.BackgroundColor));
        row[rcAlarm]->setText(Tr(r.IsAlarm.isEmpty() ? QStringLiteral("No") : r.IsAlarm));
        // The row is not appended yet, so the present row count is the index it will get.
        if (r.Id == currentId)
            currentRow = FModel->rowCount();
        FModel->appendRow(row);
    }
    if (FModel->rowCount() > 0)
        ui->ReactionsDbg->setCurrentIndex(FModel->index(currentRow, 0));
    EnableButtons();
}

void TReactionsFrm::EnableButtons() {
    // Without the permission the list can still be viewed, but New, Change and Delete stay off.
    const bool allowed = FSession.HasPermission(pcChangeObjectsSettings);
    const bool rows = FModel->rowCount() > 0;
    ui->NewBtn->setEnabled(allowed);
    ui->ChangeBtn->setEnabled(allowed && rows);
    ui->DeleteBtn->setEnabled(allowed && rows);
}

// An id of 0 asks for a new reaction. When EditReaction refuses, the editor is not run; otherwise
// the list is read again even if nothing was saved.
void TReactionsFrm::Edit(qint64 id) {
    TReactionFrm editor(FSession, FModule, FColors, FSoundsDir, this);
    TranslateForm(&editor);
    if (!editor.EditReaction(id))
        return;
    FEditors.Run(editor);
    // Set before the reload, so the change is still reported when reading the list fails.
    if (editor.Saved())
        FReactionsChanged = true;
    // A new reaction becomes the current row; after a change the same row stays current.
    const qint64 current = editor.Reaction().Id != 0 ? editor.Reaction().Id : id;
    try {
        LoadList(current);
    } catch (const std::exception& e) {
        ShowMessageBox(FSession.Boxes(), QString::fromUtf8(e.what()), QString(), miError, this,
                       mbOk);
    }
}

void TReactionsFrm::NewBtnClick() {
    if (ui->NewBtn->isEnabled())
        Edit(0);
}

void TReactionsFrm::ChangeBtnClick() {
    if (const qint64 id = CurrentId(); id != 0 && ui->ChangeBtn->isEnabled())
        Edit(id);
}

void TReactionsFrm::DeleteBtnClick() {
    const qint64 id = CurrentId();
    if (id == 0 || !ui->DeleteBtn->isEnabled() || !FModule)
        return;
    IOperatorMessages* boxes = FSession.Boxes();
    try {
        TReactionsTable table(FModule->MSConnection);
        // Event descriptions keep the reaction's id: a reaction in use stays.
        const QStringList users = table.Users(id);
        if (users.isEmpty() &&
            ShowMessageBox(boxes, Tr(QStringLiteral("DeleteReaction")),
                           Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
            return;
        // Delete is tried only when Users found nothing. A false from it is treated like a
        // reaction in use, so Users is asked again for the text instead of reusing the first,
        // empty answer.
        if (!users.isEmpty() || !table.Delete(id)) {
            QString text = Tr(QStringLiteral("ReactionUsedIn")) + u'\n';
            for (const QString& user : table.Users(id))
                text += user + u'\n';
            ShowMessageBox(boxes, text, QString(), miWarning, this, mbOk);
            return;
        }
        FReactionsChanged = true;
        const int row = ui->ReactionsDbg->currentIndex().row();
        // The row above becomes current: after deleting row 3, the id of row 2 is looked up. For
        // row 0 the model still gives the deleted id, which matches nothing, so LoadList takes the
        // first row.
        LoadList(FModel->index(qMax(0, row - 1), 0).data(IdRole).toLongLong());
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Reactions] Reaction not deleted: ") + text);
        ShowMessageBox(boxes, text, QString(), miError, this, mbOk);
    }
}

bool ShowReactions(TSession& session, TConnectionsModule* module,
                   IDialogRunner<TReactionsFrm>& lists, IDialogRunner<TReactionFrm>& editors,
                   IColorChooser& colors, const QString& soundsDir) {
    TReactionsFrm list(session, module, editors, colors, soundsDir, qApp->activeWindow());
    TranslateForm(&list);
    try {
        list.FormShow();
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Reactions] ") + text);
        ShowMessageBox(session.Boxes(), text, QString(), miError, nullptr, mbOk);
        return false;
    }
    lists.Run(list);
    return list.ReactionsChanged();
}

// Only references to the runners and the chooser are kept, so whatever is passed in must outlive
// this object.
TReactionsDialogRunner::TReactionsDialogRunner(TSession& session, TConnectionsModule* module,
                                               const QString& soundsDir,
                                               IDialogRunner<TReactionsFrm>* lists,
                                               IDialogRunner<TReactionFrm>* editors,
                                               IColorChooser* colors)
    : FSession(session), FModule(module), FSoundsDir(soundsDir),
      FLists(lists ? *lists : ModalDialogRunner<TReactionsFrm>()),
      FEditors(editors ? *editors : ModalDialogRunner<TReactionFrm>()),
      FColors(colors ? *colors : FPlatformColors) {}

void TReactionsDialogRunner::ShowReactions() {
    ProgramLog(QStringLiteral("Reactions window open."));
    // The leading :: is needed: inside the class the bare name finds this method and not the free
    // function.
    const bool changed = ::ShowReactions(FSession, FModule, FLists, FEditors, FColors, FSoundsDir);
    ProgramLog(QStringLiteral("Reactions window closed."));
    if (!FModule)
        return;
    // Done whether or not anything changed, and before the message, so that the server reads
    // committed rows.
    CommitTransaction(&FModule->MSConnection, true);
    if (changed)
        FModule->SendReloadReactions();
}
