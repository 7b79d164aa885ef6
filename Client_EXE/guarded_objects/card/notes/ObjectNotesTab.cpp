/*
 * Lists the notes of the card's object in a grid and lets the operator add one. The two directions
 * take separate paths: notes are read through the database connection, while a new one is sent
 * over the server link, so it shows only in a later read. After sending, a single-shot timer
 * drives repeated reads until the awaited text is found or the tries run out. The awaited text,
 * its object id and the remaining tries are shared by sending and re-reading, and showing another
 * object drops the wait.
 */
#include "ObjectNotesTab.h"

#include "InputBoxFrm.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectEditSession.h"
#include "ObjectHistoryData.h"
#include "ObjectPermissions.h"
#include "ObjectServer.h"
#include "ProgramLog.h"
#include "Session.h"

#include "sql/Connection.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <exception>

namespace {

// The longest note the notes table keeps.
constexpr int NoteLength = 256;

// Each name serves twice, as the translation key of a header and as a field of the result. The
// order is that of the model's columns, so Reload has to append its items in the same sequence.
const char* const NoteColumns[] = {"notetime", "UserName", "note"};

} // namespace

QTableView* NewObjectCardGrid(const QString& name, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setAlternatingRowColors(true);
    grid->horizontalHeader()->setHighlightSections(false);
    QPalette palette = grid->palette();
    // The inactive group gets the same colours, so the chosen row keeps its look when the window
    // loses the focus; the disabled group keeps the style's own.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(208, 220, 233));
        palette.setColor(group, QPalette::HighlightedText, Qt::black);
        palette.setColor(group, QPalette::AlternateBase, QColor(242, 250, 255));
    }
    grid->setPalette(palette);
    return grid;
}

TObjectNotesTab::TObjectNotesTab(IObjectCard& card, QWidget* parent)
    : TObjectCardTab(card, parent), FModel(new QStandardItemModel(0, 3, this)) {
    setObjectName(QStringLiteral("ObjectNotesTab"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    FGrid = NewObjectCardGrid(QStringLiteral("ObjectNotesDbg"), this);
    FGrid->setModel(FModel);
    // Widths can be set only after setModel: the header has no sections to resize until the model
    // brings its three columns.
    FGrid->setColumnWidth(0, 140);
    FGrid->setColumnWidth(1, 110);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(FGrid, 1);

    // The panel's button is named in code: the panel's texts are not looked up by name.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("NoLangPanel2"));
    auto* panelLay = new QHBoxLayout(panel);
    panelLay->setContentsMargins(0, 2, 0, 0);
    FNewBtn = new QPushButton(panel);
    FNewBtn->setObjectName(QStringLiteral("NewBt6"));
    panelLay->addWidget(FNewBtn);
    panelLay->addStretch(1);
    lay->addWidget(panel);
    connect(FNewBtn, &QPushButton::clicked, this, [this] { NewBt6Click(); });

    FReloadTimer.setSingleShot(true);
    FReloadTimer.setInterval(ReloadPauseMs);
    connect(&FReloadTimer, &QTimer::timeout, this, [this] { AwaitedReload(); });
}

void TObjectNotesTab::ObjectShown() {
    // Nothing of the last row stays listed, and its awaited note is no longer looked for.
    FModel->removeRows(0, FModel->rowCount());
    FReloadTimer.stop();
    FAwaited.clear();
    FTriesLeft = 0;
}

void TObjectNotesTab::LoadPage(bool) {
    FNewBtn->setText(Tr(QStringLiteral("New")));
    for (int c = 0; c < 3; ++c)
        FModel->setHeaderData(c, Qt::Horizontal, Tr(QLatin1String(NoteColumns[c])));
    Reload();
}

// The rows go first, so an unsaved object, a missing connection or a failed read leaves an empty
// list and not the notes of an earlier read.
void TObjectNotesTab::Reload() {
    FModel->removeRows(0, FModel->rowCount());
    const TObjectRow& row = Card.Session().Row();
    sql::Connection* db = Card.Session().Connection();
    // A row not yet saved has no notes.
    if (!db || row.IsNew() || row.Id() <= 0)
        return;
    sql::ResultSet notes;
    try {
        notes = LoadObjectNotes(*db, row.Id());
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[OBJECTS] The object notes could not be read: ") +
                   QString::fromUtf8(e.what()));
        ShowPlainMessage(Card.Operator().Boxes(), Tr(QStringLiteral("ObjectCardListReadFailed")) +
                                                      u' ' + QString::fromUtf8(e.what()));
        return;
    }
    for (int r = 0; r < notes.rowCount(); ++r) {
        QList<QStandardItem*> items{
            new QStandardItem(HistoryDateTimeText(notes.value(r, QStringLiteral("notetime")))),
            new QStandardItem(notes.value(r, QStringLiteral("UserName")).toString()),
            new QStandardItem(notes.value(r, QStringLiteral("note")).toString())};
        items.last()->setToolTip(items.last()->text());
        FModel->appendRow(items);
    }
}

void TObjectNotesTab::NewBt6Click() {
    // The button is off for anyone else; a click that comes anyway does nothing.
    const TSession& op = Card.Operator();
    if (Card.IsReadOnlyCard() ||
        !(op.HasPermission(opChangeObjectsSettings) || op.HasPermission(opAddObjectNotes)))
        return;
    const TObjectRow& row = Card.Session().Row();
    // Copied before the input box opens and compared with the card's row afterwards, so that the
    // note cannot go to an object shown in the meantime.
    const qint64 objectId = row.Id();
    if (row.IsNew() || objectId <= 0) {
        ShowPlainMessage(Card.Operator().Boxes(), Tr(QStringLiteral("ObjectNoteNeedsSavedObject")));
        return;
    }
    IObjectServer* server = Card.Server();
    if (!server || !server->ServerLinkConnected()) {
        ShowPlainMessage(Card.Operator().Boxes(), Tr(QStringLiteral("ObjectNoteNoServerLink")));
        return;
    }
    QString note;
    if (!ShowInputBox(Card.Operator().Boxes(), Tr(QStringLiteral("EnterNote")),
                      Tr(QStringLiteral("EnterNoteForObject")), note, false, NoteLength))
        return;
    note = note.trimmed();
    if (note.isEmpty())
        return;
    // The card may have been given another row while the box was open.
    if (Card.Session().Row().Id() != objectId)
        return;
    server->SendAddObjectNote(objectId, note);
    // The server writes the note as it comes; "_" travels as a blank.
    FAwaited = QString(note).replace(u'_', u' ');
    FAwaitedObject = objectId;
    // Each read without the note uses up one try. With 6 tries and a pause of 500 ms the list is
    // read about 0.5, 1.0 and so on up to 3.0 seconds after sending, then the wait ends.
    FTriesLeft = ReloadTries;
    FReloadTimer.start();
}

void TObjectNotesTab::AwaitedReload() {
    if (Card.Session().Row().Id() != FAwaitedObject || FAwaited.isEmpty())
        return;
    Reload();
    // Reload appends three items per note, so column 2 has an item in every row. The comparison is
    // exact, which is why FAwaited holds the trimmed text with its underscores already replaced.
    for (int r = 0; r < FModel->rowCount(); ++r)
        if (FModel->item(r, 2)->text() == FAwaited) {
            FAwaited.clear();
            return;
        }
    if (--FTriesLeft > 0)
        FReloadTimer.start();
    else
        FAwaited.clear();
}
