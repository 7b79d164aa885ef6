/*
 * Edits one template on a working copy, FEdit, and stores that copy at OK. Load fills the copy,
 * ShowEvents rebuilds the grid from it, and ItemChanged carries cell edits back by row number, so
 * a grid row and its index in FEdit.Events must stay the same. Adding and deleting change the copy
 * first and then rebuild the grid. FShowing marks changes the code itself makes to the grid. Load
 * has to come before a save, because the save uses the id it set.
 */
#include "GeneratedEventsExampleFrm.h"
#include "ui_GeneratedEventsExampleFrm.h"

#include "ColumnLayout.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {
enum Column { cCode, cName };
}

TGeneratedEventsExampleFrm::TGeneratedEventsExampleFrm(sql::Connection& db,
                                                       IOperatorMessages* boxes, bool canChange,
                                                       const TGlobals* settings, QWidget* parent)
    : QDialog(parent), ui(new Ui::TGeneratedEventsExampleFrm), FDb(db), FBoxes(boxes),
      FCanChange(canChange), FSettings(settings) {
    ui->setupUi(this);
    FModel = new QStandardItemModel(0, 2, this);
    FModel->setHorizontalHeaderLabels(
        {Tr(QStringLiteral("eventcode")), Tr(QStringLiteral("name"))});
    ui->GeneratedEventsGrd->setModel(FModel);
    ui->GeneratedEventsGrd->setColumnWidth(cCode, 110);
    ui->GeneratedEventsGrd->horizontalHeader()->setStretchLastSection(true);
    FModel->setHeaderData(cCode, Qt::Horizontal, QStringLiteral("eventcode"), FieldNameRole);
    FModel->setHeaderData(cName, Qt::Horizontal, QStringLiteral("name"), FieldNameRole);
    // The operator's stored widths; until there are any the grid keeps its own.
    if (FSettings && !LoadGridLayout(FSettings, ui->GeneratedEventsGrd->objectName()).isEmpty())
        LoadTableLayout(FSettings, ui->GeneratedEventsGrd);
    ui->GeneratedEventsGrd->setEditTriggers(FCanChange ? QAbstractItemView::DoubleClicked |
                                                             QAbstractItemView::EditKeyPressed |
                                                             QAbstractItemView::AnyKeyPressed
                                                       : QAbstractItemView::NoEditTriggers);
    ui->NameEdt->setMaxLength(GeneratedTemplateNameLength);
    ui->NameEdt->setEnabled(FCanChange);
    connect(FModel, &QStandardItemModel::itemChanged, this,
            &TGeneratedEventsExampleFrm::ItemChanged);
    connect(ui->NewBtn, &QPushButton::clicked, this, &TGeneratedEventsExampleFrm::NewBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this,
            &TGeneratedEventsExampleFrm::DeleteBtnClick);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TGeneratedEventsExampleFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TGeneratedEventsExampleFrm::~TGeneratedEventsExampleFrm() {
    // Runs however the dialog was closed, so the layout is kept after Cancel too. It must come
    // before the delete, since the grid is reached through ui.
    if (FSettings)
        SaveTableLayout(FSettings, ui->GeneratedEventsGrd);
    delete ui;
}

void TGeneratedEventsExampleFrm::Load(qint64 templateId) {
    // A fresh edit also drops deletions noted for a template loaded earlier. The reads may throw;
    // the error passes to the caller before the name box and the grid are touched.
    FEdit = TGeneratedTemplateEdit();
    FEdit.Id = templateId;
    FEdit.Name = ReadGeneratedTemplateName(FDb, templateId);
    FEdit.Events = ReadGeneratedEvents(FDb, templateId);
    ui->NameEdt->setText(FEdit.Name);
    ShowEvents(0);
}

void TGeneratedEventsExampleFrm::ShowEvents(int currentRow) {
    FShowing = true;
    FModel->removeRows(0, FModel->rowCount());
    for (const TGeneratedEvent& e : FEdit.Events) {
        auto* code = new QStandardItem(e.Code());
        code->setData(e.Key, Qt::UserRole);
        code->setEditable(FCanChange);
        auto* name = new QStandardItem(e.Name);
        name->setEditable(FCanChange);
        FModel->appendRow({code, name});
    }
    FShowing = false;
    // The wanted row may be gone after a delete: deleting the last of three rows passes 2, the two
    // rows left allow 0 to 1, and row 1 becomes current. An empty list is left out because its
    // upper bound would be -1.
    if (FModel->rowCount() > 0)
        ui->GeneratedEventsGrd->setCurrentIndex(
            FModel->index(qBound(0, currentRow, FModel->rowCount() - 1), cCode));
    UpdateButtons();
}

void TGeneratedEventsExampleFrm::UpdateButtons() {
    ui->NewBtn->setEnabled(FCanChange);
    ui->DeleteBtn->setEnabled(FCanChange && FModel->rowCount() > 0);
    ui->OkBtn->setEnabled(FCanChange);
}

void TGeneratedEventsExampleFrm::ItemChanged(QStandardItem* item) {
    if (FShowing)
        return;
    const int row = item->row();
    if (row < 0 || row >= FEdit.Events.size())
        return;
    TGeneratedEvent& event = FEdit.Events[row];
    if (item->column() == cName) {
        event.Name = item->text().left(GeneratedEventNameLength);
        return;
    }
    // A code of another form is not taken: the cell shows the code it had.
    if (!ParseGeneratedEventCode(item->text(), event)) {
        // setText raises itemChanged again, and the flag makes that nested call return at once.
        // The event still holds its former code, because a failed parse leaves it unchanged.
        FShowing = true;
        item->setText(event.Code());
        FShowing = false;
    }
}

void TGeneratedEventsExampleFrm::NewBtnClick() {
    if (!FCanChange)
        return;
    TGeneratedEvent event;
    // New events take -1, -2 and so on, so they can be told apart while their Id is still 0.
    event.Key = FNextKey--;
    FEdit.Events << event;
    ShowEvents(FEdit.Events.size() - 1);
    ui->GeneratedEventsGrd->setFocus();
}

void TGeneratedEventsExampleFrm::DeleteBtnClick() {
    const QModelIndex current = ui->GeneratedEventsGrd->currentIndex();
    if (!FCanChange || !current.isValid() || current.row() >= FEdit.Events.size())
        return;
    const TGeneratedEvent event = FEdit.Events.takeAt(current.row());
    // An event with Id 0 has no row in the database, so taking it off the list is enough.
    if (event.Id > 0)
        FEdit.DeletedEventIds << event.Id;
    ShowEvents(current.row());
}

bool TGeneratedEventsExampleFrm::Save() {
    if (!FCanChange)
        return false;
    // The save writes new ids into the edit it is given, so it gets a copy. After a failure FEdit
    // is as it was, and the operator can press OK again.
    TGeneratedTemplateEdit edit = FEdit;
    edit.Name = ui->NameEdt->text().trimmed();
    try {
        SaveGeneratedTemplate(FDb, edit);
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Generated events] The template was not stored: ") + error);
        ShowMessageBox(FBoxes, error, Tr(QStringLiteral("error")), miError, this, mbOk);
        return false;
    }
    FEdit = edit;
    return true;
}

void TGeneratedEventsExampleFrm::OkBtnClick() {
    if (Save())
        accept();
}
