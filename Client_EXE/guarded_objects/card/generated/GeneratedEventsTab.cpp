/*
 * Lets the operator choose an event template for the object, lists that template's events and asks
 * the server to generate the current one. The chosen template is kept in the card's row:
 * TemplateChosen writes it there, and LoadGeneratedEvents rebuilds the combo box and the list from
 * the row. While the sharing box is checked, the template comes from the main field and a choice
 * has no effect. Generating does not wait for Apply but is sent to the server at once.
 */
#include "GeneratedEventsTab.h"

#include "CardGrid.h"
#include "ControlStateGroup.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectEditSession.h"
#include "ObjectPermissions.h"
#include "ObjectServer.h"
#include "ProgramLog.h"
#include "Session.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

namespace {
// Both are fields of the card's row. TemplateChosen writes only the first; the second is just read
// while the sharing box is checked.
const QString TemplateField = QStringLiteral("generatedeventsexample");
const QString MainTemplateField = QStringLiteral("maingeneratedeventsexample");
} // namespace

TGeneratedEventsTab::TGeneratedEventsTab(IObjectCard& card, QWidget* parent)
    : TObjectCardTab(card, parent) {
    setObjectName(QStringLiteral("NoLangGeneratedEventsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("NoLangPanel12"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 2, 0, 2);
    auto* label = new QLabel(header);
    label->setObjectName(QStringLiteral("GeneratedEventsExampleLab"));
    headerLayout->addWidget(label);
    FTemplates = new QComboBox(header);
    FTemplates->setObjectName(QStringLiteral("GeneratedEventsExamplesCmb"));
    FTemplates->setMinimumWidth(220);
    headerLayout->addWidget(FTemplates);
    headerLayout->addStretch(1);
    layout->addWidget(header);

    // Column 0 shows the event code and also carries the event id in Qt::UserRole, where
    // CurrentEventId finds it; column 1 shows the name.
    FEvents = new QStandardItemModel(0, 2, this);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("GeneratedEventsDbg"));
    FGrid->setModel(FEvents);
    PaintCardGrid(FGrid);
    FGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(FGrid, 1);

    auto* buttons = new QFrame(this);
    buttons->setObjectName(QStringLiteral("NoLangPanel13"));
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setContentsMargins(0, 2, 0, 0);
    FGenerate = new QPushButton(buttons);
    FGenerate->setObjectName(QStringLiteral("GenerateBtn"));
    FGenerate->setProperty("tag", 2);
    buttonsLayout->addWidget(FGenerate);
    buttonsLayout->addStretch(1);
    layout->addWidget(buttons);

    // The activated signal comes only from the operator's choice, so setting the index in
    // LoadGeneratedEvents cannot start an edit.
    connect(FTemplates, &QComboBox::activated, this, &TGeneratedEventsTab::TemplateChosen);
    connect(FGenerate, &QPushButton::clicked, this, &TGeneratedEventsTab::GenerateBtnClick);
    connect(FGrid, &QTableView::doubleClicked, this,
            &TGeneratedEventsTab::GeneratedEventsDbgDblClick);
    // The selection model exists in this form only after setModel, so the connection has to come
    // later than that call.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TGeneratedEventsTab::GeneratedEventsBtnsRefresh);
    Translate();
}

void TGeneratedEventsTab::Translate() {
    findChild<QLabel*>(QStringLiteral("GeneratedEventsExampleLab"))
        ->setText(Tr(QStringLiteral("GeneratedEventsExample")));
    FGenerate->setText(Tr(QStringLiteral("Generate")));
    FEvents->setHorizontalHeaderLabels({Tr(QStringLiteral("eventcode")), Tr(QStringLiteral("name"))});
}

bool TGeneratedEventsTab::Shared() const {
    return FSharingBox && FSharingBox->isChecked();
}

// An empty row, a null field and an empty text all give a null QVariant, so callers need only
// isNull to learn that no template is set.
QVariant TGeneratedEventsTab::ShownTemplate() const {
    const TObjectRow& row = Card.Session().Row();
    if (row.IsEmpty())
        return {};
    const QVariant value = row.Value(Shared() ? MainTemplateField : TemplateField);
    return value.isNull() || value.toString().isEmpty() ? QVariant() : value;
}

// Returns 0 without a current row, which GenerateBtnClick takes as nothing to send.
qint64 TGeneratedEventsTab::CurrentEventId() const {
    const QModelIndex current = FGrid->currentIndex();
    if (!current.isValid())
        return 0;
    return FEvents->item(current.row(), 0)->data(Qt::UserRole).toLongLong();
}

void TGeneratedEventsTab::ObjectShown() {
    if (!FSharingBox && parentWidget()) {
        FSharingBox = parentWidget()->findChild<QCheckBox*>(QStringLiteral("UseMainSubgroupC10"));
        // After the card's own handler: the header follows the box, the list the template.
        if (FSharingBox)
            connect(FSharingBox, &QCheckBox::clicked, this, [this] {
                // While the card is loading, a click on the box is ignored here; LoadPage reads
                // the list by itself.
                if (!Card.IsLoading())
                    LoadGeneratedEvents();
            });
    }
    // Removing the rows keeps the header labels set by Translate, which the model's clear would
    // drop. Nothing is read here; the list stays empty until LoadPage.
    FEvents->removeRows(0, FEvents->rowCount());
    FTemplates->clear();
    GeneratedEventsBtnsRefresh();
}

void TGeneratedEventsTab::LoadPage(bool) {
    Translate();
    LoadGeneratedEvents();
}

void TGeneratedEventsTab::FillTemplates() {
    const QSignalBlocker block(FTemplates);
    FTemplates->clear();
    // The empty entry at index 0 stands for "no template". It is added before the connection is
    // checked, so the box has it even when no templates can be read.
    FTemplates->addItem(QString(), QVariant());
    sql::Connection* db = Card.Session().Connection();
    if (!db)
        return;
    const sql::ResultSet rs =
        db->queryFirst(QStringLiteral("SELECT id, name FROM generatedeventsexamples ORDER BY name"),
                       {}, {}, QStringLiteral("MSGeneratedEventsExamplesQuery"));
    for (int row = 0; row < rs.rowCount(); ++row)
        FTemplates->addItem(rs.value(row, 1).toString(), rs.value(row, 0).toLongLong());
}

void TGeneratedEventsTab::LoadGeneratedEvents() {
    FillTemplates();
    const QVariant shown = ShownTemplate();
    {
        const QSignalBlocker block(FTemplates);
        // The id is converted to the same 64-bit type that FillTemplates stored. If the template
        // is not in the list, findData gives -1 and qMax turns that into the empty entry at 0.
        const int index = shown.isNull() ? 0 : FTemplates->findData(shown.toLongLong());
        FTemplates->setCurrentIndex(qMax(index, 0));
    }
    // The old events go first, so the list ends up empty when there is no template or no
    // connection.
    FEvents->removeRows(0, FEvents->rowCount());
    sql::Connection* db = Card.Session().Connection();
    if (db && !shown.isNull()) {
        const sql::ResultSet rs = db->queryFirst(
            QStringLiteral("SELECT id, classificator, [event], zone, name FROM generatedevents "
                           "WHERE exampleid = :eid ORDER BY id"),
            {{QStringLiteral("eid"), shown.toLongLong()}}, {},
            QStringLiteral("MSGeneratedEventsQuery"));
        for (int row = 0; row < rs.rowCount(); ++row) {
            QStringList code;
            // Columns are read by their position in the SELECT: 0 is the id, 1 to 3 form the code
            // and 4 is the name. Values "A ", "12" and "3" give the code "A 12 3".
            for (int column = 1; column <= 3; ++column)
                code << rs.value(row, column).toString().trimmed();
            auto* codeItem = new QStandardItem(code.join(u' '));
            codeItem->setData(rs.value(row, 0).toLongLong(), Qt::UserRole);
            FEvents->appendRow({codeItem, new QStandardItem(rs.value(row, 4).toString())});
        }
    }
    // Making the first event current gives Generate something to act on before the operator picks
    // a row.
    if (FEvents->rowCount() > 0)
        FGrid->setCurrentIndex(FEvents->index(0, 0));
    GeneratedEventsBtnsRefresh();
}

// The permission goes to the button's control group when the card has groups, and straight to the
// button otherwise. Whether an event is selected plays no part here; GenerateBtnClick checks that.
void TGeneratedEventsTab::GeneratedEventsBtnsRefresh() {
    TControlStateGroup* states = Card.ControlStates();
    const bool allowed = Card.Operator().HasPermission(opGenerateEvents);
    if (states)
        TControlStateGroup::SetEnabled(states->FindGroup(FGenerate), allowed);
    else
        FGenerate->setEnabled(allowed);
}

void TGeneratedEventsTab::GenerateBtnClick() {
    // A double click in the list also comes here, so the button's state has to be checked again: a
    // disabled button alone would not stop that path.
    if (FEvents->rowCount() == 0 || !FGenerate->isEnabled())
        return;
    const TObjectRow& row = Card.Session().Row();
    const qint64 eventId = CurrentEventId();
    // A row not yet saved has no id the server knows.
    if (row.IsEmpty() || row.IsNew() || eventId <= 0)
        return;
    IObjectServer* server = Card.Server();
    if (!server)
        return;
    // Logged before sending and only when there is a server, so the entry records the request and
    // not its outcome.
    ProgramLog(QStringLiteral("[OBJECTS] Generate event %1 for object %2.")
                   .arg(eventId)
                   .arg(row.Id()));
    server->SendGenerateEvent(row.Id(), eventId);
}

void TGeneratedEventsTab::GeneratedEventsDbgDblClick() {
    // The permission is checked here first so that a double click without it gets a message;
    // GenerateBtnClick would return silently.
    if (Card.Operator().HasPermission(opGenerateEvents)) {
        GenerateBtnClick();
        return;
    }
    ShowMessageBoxFor(Card.Operator().Boxes(), Tr(QStringLiteral("youDoNotHavePermissions")),
                      miError, mbOk, this);
}

void TGeneratedEventsTab::TemplateChosen(int index) {
    // With the box checked the list shows the main template, so a choice must not overwrite the
    // object's own field.
    if (Card.IsLoading() || Shared())
        return;
    if (!Card.BeginEdit()) {
        // The card takes no edit now: the stored template stays shown.
        LoadGeneratedEvents();
        return;
    }
    const QVariant id = FTemplates->itemData(index);
    // The empty entry is stored as a null value. The value must be set before the reload, because
    // LoadGeneratedEvents takes the template to show from the row.
    Card.Session().SetValue(TemplateField, id.isValid() && !id.isNull() ? id : QVariant());
    LoadGeneratedEvents();
}
