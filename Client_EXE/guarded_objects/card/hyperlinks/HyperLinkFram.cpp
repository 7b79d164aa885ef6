/*
 * Lists one object row's links in a combo, opens the chosen one and hands the list to the table
 * editor. A shown object, a loaded page, a click on the sharing box or a change in the edit part
 * leads to Bind, which decides whose links apply and goes through SetObject to Reload. The row's
 * own links come from the edit part, so edits not yet applied are listed too; the main subgroup's
 * are read from the database. Frames built with a keeper share its part, and the keeper alone
 * registers and loads it.
 */
#include "HyperLinkFram.h"
#include "ui_HyperLinkFram.h"

#include "HyperLinksPart.h"
#include "Language.h"
#include "ObjectCardStates.h"
#include "ObjectEditSession.h"
#include "ObjectPermissions.h"
#include "ProgramLog.h"
#include "Session.h"

#include <QCheckBox>

ThyperLinkFram::ThyperLinkFram(IObjectCard& card, const QString& name, const QString& sharingColumn,
                               ThyperLinkFram* keeper)
    : TObjectCardTab(card), ui(new Ui::HyperLinkFram), FSharingColumn(sharingColumn),
      FPart(keeper ? keeper->FPart : std::make_shared<THyperLinksPart>()), FKeeper(!keeper) {
    ui->setupUi(this);
    setObjectName(name);
    // The frame is a group of its own: the card's states keep it live (links open on a card
    // that cannot be changed) while the rest of its page is switched off.
    setProperty(TControlStateGroup::PageContentsProperty, false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    TranslateForm(this);
    if (FKeeper)
        Card.Session().AddPart(FPart.get());
    // Read, edited, applied or cancelled: the row (and its sharing column) may have changed too.
    connect(FPart.get(), &THyperLinksPart::Changed, this, &ThyperLinkFram::Bind);
    connect(ui->hyperLinksCmb, &QComboBox::currentIndexChanged, this, &ThyperLinkFram::Choose);
    connect(ui->previewFBt, &QPushButton::clicked, this, &ThyperLinkFram::previewFBtClick);
    connect(ui->ChangeBt6, &QPushButton::clicked, this, &ThyperLinkFram::ChangeBt6Click);
    ui->previewFBt->setEnabled(false);
    ui->ChangeBt6->hide();
}

ThyperLinkFram::~ThyperLinkFram() {
    delete ui;
}

void ThyperLinkFram::SetServices(ILinkOpener* opener, IDialogRunner<TTableEditFrm>* editor) {
    FOpener = opener ? opener : &FDesktop;
    FEditorRunner = editor;
}

// ---------------------------------------------------------------- the row's links

bool ThyperLinkFram::OwnData() const {
    // Anything but "Yes", an empty column included, means that the row has links of its own.
    return Card.Session()
               .Row()
               .Text(FSharingColumn)
               .compare(QLatin1String("Yes"), Qt::CaseInsensitive) != 0;
}

bool ThyperLinkFram::MayChange() const {
    return Card.Operator().HasPermission(opChangeObjectsSettings) && OwnData() &&
           !Card.IsReadOnlyCard();
}

void ThyperLinkFram::ObjectShown() {
    // The sharing box is looked up among the parent's children, so this waits until the frame has
    // a parent. The flag keeps later calls from connecting Bind again, which would run it several
    // times for one click.
    if (!FBoxConnected && parentWidget()) {
        // The page's sharing box switches the list between the row's and the main subgroup's.
        for (const TSharingBox& s : SharingBoxes)
            if (FSharingColumn == QLatin1String(s.Column))
                if (auto* box = parentWidget()->findChild<QCheckBox*>(QLatin1String(s.Box)))
                    connect(box, &QCheckBox::clicked, this, &ThyperLinkFram::Bind);
        FBoxConnected = true;
    }
    // Load ends with Changed, which binds the frames sharing the part. The Bind below still serves
    // a frame that loads nothing itself and a read that failed.
    if (FKeeper && Card.Session().Connection()) {
        const TObjectRow& row = Card.Session().Row();
        try {
            FPart->Load(*Card.Session().Connection(), row.IsNew() ? 0 : row.Id());
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("ThyperLinkFram: ") + QString::fromUtf8(e.what()));
        }
    }
    Bind();
}

void ThyperLinkFram::LoadPage(bool) {
    Bind();
}

void ThyperLinkFram::Bind() {
    const TObjectRow& row = Card.Session().Row();
    const bool own = OwnData();
    const qint64 id =
        own ? (row.IsNew() ? 0 : row.Id()) : row.Value(QStringLiteral("MainSubId")).toLongLong();
    // The chosen key belongs to the list shown before. With -1 here SetObject sees another id and
    // drops that key.
    if (own != FOwn) {
        FOwn = own;
        FObjectId = -1; // read again in any case
    }
    SetObject(id);
    SetEditable(MayChange());
}

void ThyperLinkFram::SetObject(qint64 id) {
    // For the same id the choice is kept, so a rebind after an edit does not throw the operator
    // back to the first link.
    if (id != FObjectId)
        FChosen = 0;
    FObjectId = id;
    Reload();
}

void ThyperLinkFram::SetEditable(bool value) {
    ui->ChangeBt6->setVisible(value);
}

void ThyperLinkFram::Reload() {
    // The own list needs no query: the part already holds it, pending edits included.
    if (FOwn) {
        FListed = FPart->Rows();
    } else if (FObjectId > 0 && Card.Session().Connection()) {
        try {
            FListed.Load(*Card.Session().Connection(), THyperLinksPart::Description().SelectSQL,
                         FObjectId);
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("ThyperLinkFram: ") + QString::fromUtf8(e.what()));
            FListed.Clear();
        }
    } else {
        FListed.Clear();
    }
    // With links 5, 8 and 9 listed and 8 chosen, a list that comes back without 8 first sets the
    // choice to 0 and then to 5, the first row's key.
    if (FChosen != 0 && FListed.RowOfKey(FChosen) < 0)
        FChosen = 0;
    if (FChosen == 0 && FListed.RowCount() > 0)
        FChosen = FListed.Row(0).Key;
    QComboBox* combo = ui->hyperLinksCmb;
    // Clearing and filling the combo would otherwise fire currentIndexChanged, and Choose would
    // replace FChosen with the first link's key before the index is restored below.
    const QSignalBlocker block(combo);
    combo->clear();
    for (int r = 0; r < FListed.RowCount(); ++r)
        combo->addItem(FListed.Value(r, QStringLiteral("linkName")).toString(), FListed.Row(r).Key);
    combo->setCurrentIndex(FListed.RowOfKey(FChosen));
    ui->previewFBt->setEnabled(FChosen != 0);
}

void ThyperLinkFram::Choose(int index) {
    FChosen = index < 0 ? 0 : ui->hyperLinksCmb->itemData(index).toLongLong();
    ui->previewFBt->setEnabled(FChosen != 0);
}

// ---------------------------------------------------------------- opening and editing

void ThyperLinkFram::previewFBtClick() {
    // The combo holds just names and keys, so the address is taken from the listed row with the
    // chosen key.
    const int row = FListed.RowOfKey(FChosen);
    if (row < 0)
        return;
    OpenHyperLink(FListed.Value(row, QStringLiteral("linkAddress")).toString(), *FOpener,
                  Card.Operator().Boxes(), this);
}

// Opens the link of the editor's current row. The editor is passed as the owner, so the question
// and any error belong to its window and not to the frame behind it.
void ThyperLinkFram::SubTable(TTableEditFrm& editor) {
    const QVariant address = editor.CurrentValue(QStringLiteral("linkAddress"));
    if (!address.isNull())
        OpenHyperLink(address.toString(), *FOpener, Card.Operator().Boxes(), &editor);
}

void ThyperLinkFram::ChangeBt6Click() {
    if (!Card.Session().Connection())
        return;
    // Asked once, so that the same answer decides whether the card's edit begins, whether the
    // editor is read-only and whether its rows are taken over.
    const bool mayChange = MayChange();
    // The editor's changes belong to the card's edit: Apply writes them, Cancel forgets them.
    if (mayChange && !Card.BeginEdit())
        return;
    TTableEditFrm editor(*Card.Session().Connection(), Card.Operator().Boxes(), this);
    editor.SetDescription(THyperLinksPart::Description());
    editor.SetMasterId(FObjectId > 0 ? QVariant(FObjectId) : QVariant());
    editor.SetOnSubTable(this, QStringLiteral("previewBtn"));
    editor.SetReadOnly(!mayChange);
    editor.resize(600, editor.height());
    // Own rows go in as the part holds them, so a second visit goes on from edits not yet applied.
    // MayChange requires OwnData, so nothing is taken back from the main subgroup's links.
    if (FOwn)
        editor.UseRows(FPart->Rows());
    else
        editor.SetHoldChanges(true);
    if (editor.Execute(FEditorRunner ? *FEditorRunner : ModalDialogRunner<TTableEditFrm>()) &&
        mayChange)
        FPart->SetRows(editor.Rows());
    Reload();
}
