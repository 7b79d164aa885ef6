/*
 * Shows an object's pictures as a list with one preview, and turns the operator's buttons into
 * pending changes. FPart owns the pictures and is registered with the card's session; the list
 * holds only names and keys. Showing another object forgets the pictures, and LoadPage reads them
 * when the page needs them. Each editing action first obtains the operator's input, then asks the
 * card to begin an edit, and only then changes FPart. FillList rebuilds the list and leads through
 * SelectPicture to FixImageSize, which draws the picture and refreshes the buttons.
 */
#include "ObjectPicturesTab.h"

#include "ControlStateGroup.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectEditSession.h"
#include "PageButtonRow.h"
#include "PictureJpeg.h"
#include "Session.h"
#include "WindowHandler.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

TObjectPicturesTab::TObjectPicturesTab(IObjectCard& card, QWidget* parent)
    : TObjectCardTab(card, parent), FDialogs(&ModalDialogRunner<TObjectImageFrm>()),
      FFiles(&PictureFileDialog()) {
    setObjectName(QStringLiteral("picturesPnl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The choice of the picture and what can be done with it.
    auto* buttons = new TPageButtonRow(QStringLiteral("Panel16"), this, QMargins(0, 0, 0, 2));
    QHBoxLayout* row = buttons->Row();
    FList = new QComboBox(buttons);
    FList->setObjectName(QStringLiteral("ImagesCm1"));
    FList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The list asks for room for the longest name allowed, 21 characters, whatever names it holds
    // at the moment.
    FList->setMinimumContentsLength(TObjectPicturesPart::NameLength);
    row->addWidget(FList, 1);
    const auto button = [&](const char* name, const char* key, int tag) {
        return buttons->Add(name, Tr(QLatin1String(key)), tag);
    };
    FPreview = button("PreviewBtn", "Preview", 1);
    FDefault = button("SetAsDefaultBtn", "SetAsDefault", 1);
    row->addSpacing(12);
    FNew = button("NewBt2", "New", 3);
    FChange = button("ChangeBt2", "Change", 2);
    FDelete = button("DeleteBt2", "Delete", 4);
    // The row may be narrower than its buttons want: the card's pages share one width, and the
    // pictures page must not make the others wider than the operator made the card.
    buttons->setMinimumWidth(200);
    layout->addWidget(buttons);

    // The picture, fitted into the box.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel17"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    FBox = new QScrollArea(panel);
    FBox->setObjectName(QStringLiteral("ImageScrollBox"));
    FBox->setAlignment(Qt::AlignCenter);
    // The scroll area must not size the label itself, because FitImage decides the label's size.
    FBox->setWidgetResizable(false);
    FBox->setBackgroundRole(QPalette::Dark);
    FImage = new QLabel;
    FImage->setObjectName(QStringLiteral("BMPImage1"));
    // The picture is no text to translate.
    FImage->setProperty("noLang", true);
    // The pixmap is stretched to the label, so resizing the label is enough to scale the picture.
    FImage->setScaledContents(true);
    FBox->setWidget(FImage);
    FBox->installEventFilter(this);
    panelLayout->addWidget(FBox);
    layout->addWidget(panel, 1);

    // Ignored while the card is loading; FillList draws the chosen picture itself at its end, so
    // nothing is lost.
    connect(FList, &QComboBox::currentIndexChanged, this, [this] {
        if (!Card.IsLoading())
            FixImageSize();
    });
    connect(FPreview, &QPushButton::clicked, this, &TObjectPicturesTab::PreviewBtnClick);
    connect(FDefault, &QPushButton::clicked, this, &TObjectPicturesTab::SetAsDefaultBtnClick);
    connect(FNew, &QPushButton::clicked, this, &TObjectPicturesTab::NewBt2Click);
    connect(FChange, &QPushButton::clicked, this, &TObjectPicturesTab::ChangeBt2Click);
    connect(FDelete, &QPushButton::clicked, this, &TObjectPicturesTab::DeleteBt2Click);
    // After an Apply the same picture stays chosen (a new one now has its id); after a Cancel
    // the chosen one when it is still there, else the default.
    connect(&FPart, &TObjectPicturesPart::Reset, this, [this](bool written) {
        // The list still holds its old entries here while FPart already has the stored rows. After
        // an Apply the position finds the picture even if its key has changed: index 2 in the old
        // list is index 2 in the new rows.
        const int index = FList->currentIndex();
        const QList<TObjectPicture>& pictures = FPart.Pictures();
        FillList(written && index >= 0 && index < pictures.size() ? pictures[index].Key
                                                                  : FList->currentData().toLongLong());
    });
    // From here on the session knows this part, so the pending pictures belong to the card's own
    // edit and are not saved separately by the page.
    Card.Session().AddPart(&FPart);
    ButtonsRefresh();
}

void TObjectPicturesTab::SetDialogs(IDialogRunner<TObjectImageFrm>* dialogs) {
    FDialogs = dialogs ? dialogs : &ModalDialogRunner<TObjectImageFrm>();
}

void TObjectPicturesTab::SetPictureFiles(IPictureFiles* files) {
    FFiles = files ? files : &PictureFileDialog();
}

// A new row gives 0, for which FPart.Load skips the query and leaves an empty list.
qint64 TObjectPicturesTab::RowId() const {
    const TObjectRow& row = Card.Session().Row();
    return row.IsNew() ? 0 : row.Id();
}

void TObjectPicturesTab::ObjectShown() {
    // Only the old pictures are dropped here; reading the new ones waits for LoadPage, so browsing
    // through objects does not fetch image data for a page that is not loaded.
    FPart.Forget();
    FillList(0);
}

void TObjectPicturesTab::LoadPage(bool) {
    sql::Connection* db = Card.Session().Connection();
    // A Cancel or an Apply gives the pictures back as stored; pending ones stay until then.
    const qint64 key = CurrentKey();
    if (db && !FPart.HasChanges()) {
        // Reads again when nothing was read yet, when the pictures belong to another row, or when
        // the card is not being modified, which picks up what others have stored. During an edit,
        // pictures already read for this row are kept.
        if (!FPart.Loaded() || FPart.ObjectId() != RowId() || !Card.IsModified())
            FPart.Load(*db, RowId());
    }
    FillList(key);
}

// A control is allowed when the card has no state groups or when it belongs to none of them;
// otherwise its group's whole chain must be enabled.
bool TObjectPicturesTab::GroupsAllow(const QWidget* control) const {
    TControlStateGroup* states = Card.ControlStates();
    if (!states)
        return true;
    const TControlStateGroup* group = states->FindGroup(control);
    return !group || TControlStateGroup::IsChainEnabled(group);
}

void TObjectPicturesTab::ButtonsRefresh() {
    const bool any = CurrentKey() != 0;
    // The New button is left out because it needs no chosen picture.
    for (QPushButton* b : {FPreview, FDefault, FChange, FDelete})
        b->setEnabled(any && GroupsAllow(b));
}

qint64 TObjectPicturesTab::CurrentKey() const {
    const qint64 key = FList->currentData().toLongLong();
    // The list can still name a picture that FPart no longer has, for instance just after Forget,
    // so the key is checked there and 0 stands for no picture.
    return FPart.Picture(key) ? key : 0;
}

// Draws explicitly even when the index is set, because choosing the index that is already current
// sends no signal. With an unknown key the current choice stays.
void TObjectPicturesTab::SelectPicture(qint64 key) {
    const int index = FList->findData(key);
    if (index >= 0)
        FList->setCurrentIndex(index);
    FixImageSize();
}

void TObjectPicturesTab::FillList(qint64 key) {
    {
        // Clearing and filling change the current index; without the block each change would
        // decode and draw a picture from a half-filled list.
        const QSignalBlocker block(FList);
        FList->clear();
        for (const TObjectPicture& picture : FPart.Pictures())
            FList->addItem(picture.Name, picture.Key);
    }
    // A key that no longer exists falls back to the default picture, and with no pictures at all
    // to 0, which empties the preview.
    SelectPicture(FPart.Picture(key) ? key : FPart.DefaultKey());
}

void TObjectPicturesTab::FixImageSize() {
    FImage->clear();
    const TObjectPicture* picture = FPart.Picture(CurrentKey());
    const QImage image = picture ? StoredPicture(picture->Image) : QImage();
    if (image.isNull()) {
        FImage->resize(0, 0);
    } else {
        FImage->setPixmap(QPixmap::fromImage(image));
        // The label gets the picture's own size first, so fitting starts from its true proportions
        // and not from the size of the previous picture.
        FImage->resize(image.size());
        FitImage();
    }
    ButtonsRefresh();
}

void TObjectPicturesTab::FitImage() {
    const QSize box = FBox->maximumViewportSize();
    // The width given is 5 pixels less than the box has: a box of 600 by 400 fits the picture into
    // 595 by 400.
    FitPictureToBox(FImage, box.width() - 5, box.height());
}

bool TObjectPicturesTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FBox && event->type() == QEvent::Resize)
        FitImage();
    // The resize is only observed; the event goes on so that the scroll area can still lay itself
    // out.
    return TObjectCardTab::eventFilter(watched, event);
}

void TObjectPicturesTab::NewBt2Click() {
    QString name;
    QByteArray jpeg;
    // The editor runs before BeginEdit, so cancelling it does not put the card into an edit.
    if (!EditObjectImage(*FDialogs, *FFiles, Card.Operator().Boxes(), name, jpeg, this))
        return;
    if (!Card.BeginEdit())
        return;
    const qint64 key = FPart.Add(name, jpeg);
    FillList(key);
}

void TObjectPicturesTab::ChangeBt2Click() {
    const qint64 key = CurrentKey();
    const TObjectPicture* picture = FPart.Picture(key);
    if (!picture)
        return;
    // The editor writes into these copies, and the change is then made by key, so the pointer into
    // FPart is not used after the dialog or BeginEdit has run.
    QString name = picture->Name;
    QByteArray jpeg = picture->Image;
    if (!EditObjectImage(*FDialogs, *FFiles, Card.Operator().Boxes(), name, jpeg, this))
        return;
    if (!Card.BeginEdit())
        return;
    FPart.Change(key, name, jpeg);
    FillList(key);
}

void TObjectPicturesTab::DeleteBt2Click() {
    const qint64 key = CurrentKey();
    if (!key)
        return;
    // Asked first: a No leaves the card as it was, not in an edit.
    if (ShowMessageBox(Card.Operator().Boxes(),
                       Tr(QStringLiteral("Ar tikrai norite ištrinti šį paveiksliuka?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    if (!Card.BeginEdit())
        return;
    FPart.Remove(key);
    // 0 names no picture, so the choice moves to the default one, or to the first when none is
    // marked.
    FillList(0);
}

void TObjectPicturesTab::SetAsDefaultBtnClick() {
    const qint64 key = CurrentKey();
    // The key is tested first, so that without a chosen picture no edit is begun.
    if (!key || !Card.BeginEdit())
        return;
    // The list is not filled again, because the mark changes neither the names nor the order nor
    // the choice.
    FPart.SetDefault(key);
}

void TObjectPicturesTab::PreviewBtnClick() {
    // Viewing changes nothing, so no edit is begun; pending pictures are shown as they stand now.
    const TObjectPicture* picture = FPart.Picture(CurrentKey());
    if (!picture)
        return;
    ShowObjectImage(*FDialogs, Card.Operator().Boxes(), picture->Name, picture->Image, true, this);
}
