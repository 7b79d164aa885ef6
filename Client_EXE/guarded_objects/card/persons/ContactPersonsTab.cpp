#include "ContactPersonsTab.h"

#include "ControlStateGroup.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectEditSession.h"
#include "PageButtonRow.h"
#include "Session.h"

#include <QAbstractTableModel>
#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

// The list's columns: the field, the caption's key, and how the value is shown.
enum TShown { sText, sCheck, sDate, sHex, sCategory };
struct TListColumn {
    const char* Field;
    const char* Caption;
    TShown Shown;
    int Width;
};
const TListColumn ListColumns[] = {
    {"phone", "phone1", sText, 115},
    {"name", "FullName", sText, 150},
    {"notes", "notes", sText, 150},
    {"office", "office", sText, 90},
    // The person's address, not the object's.
    {"address", "personAddress", sText, 150},
    {"key", "key", sText, 80},
    {"personid", "personid", sHex, 85},
    {"SendSMS", "SendSMS", sCheck, 85},
    {"SendMail", "SendMail", sCheck, 95},
    {"onvacationfrom", "onvacationfrom", sDate, 85},
    {"onvacationto", "onvacationto", sDate, 85},
    {"phone2", "phone2", sText, 115},
    {"phone3", "phone3", sText, 115},
    {"email", "email", sText, 140},
    {"category", "category", sCategory, 100},
    {"ShowAtWorkTimeOnly", "ShowAtWorkTime", sCheck, 90},
};

} // namespace

// The edit's persons as the list shows them, read-only.
class TContactPersonsModel : public QAbstractTableModel {
public:
    TContactPersonsModel(const TContactPersonsPart& part, QObject* parent)
        : QAbstractTableModel(parent), Part(part) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(Part.Persons().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(std::size(ListColumns));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= Part.Persons().size())
            return QVariant();
        const TListColumn& column = ListColumns[index.column()];
        const QVariant value = Part.Persons().at(index.row()).Value(column.Field);
        if (column.Shown == sCheck) {
            if (role == Qt::CheckStateRole)
                return value.toString().trimmed() == QLatin1String("Yes") ? Qt::Checked
                                                                          : Qt::Unchecked;
            return QVariant();
        }
        if (role != Qt::DisplayRole)
            return QVariant();
        switch (column.Shown) {
        case sHex:
            return PersonIdGetText(value);
        case sDate:
            return value.isNull()
                       ? QString()
                       : value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        case sCategory:
            return Part.CategoryName(value);
        default:
            return value.toString();
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= int(std::size(ListColumns)))
            return QAbstractTableModel::headerData(section, orientation, role);
        return Tr(QLatin1String(ListColumns[section].Caption));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    void Reset() {
        beginResetModel();
        endResetModel();
    }

    const TContactPersonsPart& Part;
};

TContactPersonsTab::TContactPersonsTab(IObjectCard& card, QWidget* parent)
    : TObjectCardTab(card, parent), FModel(new TContactPersonsModel(FPart, this)),
      FDialogs(&ModalDialogRunner<TCorrespPersonFrm>()) {
    setObjectName(QStringLiteral("CorrespPersonsTab"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* listLay = new QHBoxLayout;
    lay->addLayout(listLay, 1);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("CorrespPersonsGrid"));
    FGrid->setModel(FModel);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->verticalHeader()->hide();
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
    FGrid->setAlternatingRowColors(true);
    // The card's lists' colours: the chosen row and every odd row, with or without the focus.
    QPalette palette = FGrid->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(208, 220, 233));
        palette.setColor(group, QPalette::HighlightedText, Qt::black);
        palette.setColor(group, QPalette::AlternateBase, QColor(242, 250, 255));
    }
    FGrid->setPalette(palette);
    for (int c = 0; c < int(std::size(ListColumns)); ++c)
        FGrid->setColumnWidth(c, ListColumns[c].Width);
    listLay->addWidget(FGrid, 1);

    auto* movePnl = new QFrame(this);
    movePnl->setObjectName(QStringLiteral("PersonMovePnl"));
    auto* moveLay = new QVBoxLayout(movePnl);
    moveLay->setContentsMargins(0, 0, 0, 0);
    FUpBtn = new QToolButton(movePnl);
    FUpBtn->setObjectName(QStringLiteral("PersonUpSBt"));
    FUpBtn->setArrowType(Qt::UpArrow);
    FUpBtn->setToolTip(QStringLiteral("PersonUp"));
    FDownBtn = new QToolButton(movePnl);
    FDownBtn->setObjectName(QStringLiteral("PersonDnSBt"));
    FDownBtn->setArrowType(Qt::DownArrow);
    FDownBtn->setToolTip(QStringLiteral("PersonDn"));
    moveLay->addWidget(FUpBtn);
    moveLay->addWidget(FDownBtn);
    moveLay->addStretch(1);
    listLay->addWidget(movePnl);

    auto* buttonsPnl =
        new TPageButtonRow(QStringLiteral("CorrespPersonsBtnPnl"), this, QMargins(0, 0, 0, 0));
    FNewBtn = buttonsPnl->Add("NewBtn", QStringLiteral("New"), 1);
    FChangeBtn = buttonsPnl->Add("ChangeBtn", QStringLiteral("Change"), 2);
    FDeleteBtn = buttonsPnl->Add("DeleteBtn", QStringLiteral("Delete"), 2);
    buttonsPnl->Finish();
    lay->addWidget(buttonsPnl);

    connect(FNewBtn, &QAbstractButton::clicked, this, &TContactPersonsTab::NewBtnClick);
    connect(FChangeBtn, &QAbstractButton::clicked, this, &TContactPersonsTab::ChangeBtnClick);
    connect(FDeleteBtn, &QAbstractButton::clicked, this, &TContactPersonsTab::DeleteBtnClick);
    connect(FUpBtn, &QAbstractButton::clicked, this, &TContactPersonsTab::MoveUpPmiClick);
    connect(FDownBtn, &QAbstractButton::clicked, this, &TContactPersonsTab::MoveDownPmiClick);
    connect(FGrid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { ChooseRow(index.row()); });
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Keys move the choice as a click does.
                if (!FRefreshing && current.isValid())
                    ActivePersonId = FPart.Persons().at(current.row()).Key;
            });
    connect(FGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (FChangeBtn->isEnabled() && index.isValid())
            ChangeBtnClick();
    });
    Card.Session().AddPart(&FPart);
}

// The card's edit session ends with the card, before the card's pages: nothing to unregister.
TContactPersonsTab::~TContactPersonsTab() = default;

qint64 TContactPersonsTab::RowId() const {
    const TObjectRow& row = Card.Session().Row();
    return row.IsNew() ? -1 : row.Id();
}

void TContactPersonsTab::ObjectShown() {
    ActivePersonId = 0;
    FLoaded = false;
    FPart.Clear(RowId());
    FModel->Reset();
    CorrespPersonsQueryBtnsRefresh();
}

void TContactPersonsTab::LoadPage(bool) {
    // The persons the edit changed stay as the operator left them; otherwise read again.
    if (!FPart.HasChanges() && Card.Session().Connection())
        FPart.Load(*Card.Session().Connection(), RowId());
    FLoaded = true;
    RefreshList();
}

void TContactPersonsTab::RefreshList() {
    FRefreshing = true;
    FModel->Reset();
    FRefreshing = false;
    SetActivePerson();
    CorrespPersonsQueryBtnsRefresh();
}

int TContactPersonsTab::CurrentRow() const {
    const QModelIndex current = FGrid->selectionModel()->currentIndex();
    return current.isValid() && current.row() < FPart.Persons().size() ? current.row() : -1;
}

qint64 TContactPersonsTab::CurrentPerson() const {
    const int row = CurrentRow();
    return row < 0 ? 0 : FPart.Persons().at(row).Key;
}

void TContactPersonsTab::ChooseRow(int row) {
    if (row < 0 || row >= FPart.Persons().size())
        return;
    FGrid->selectRow(row);
    FGrid->selectionModel()->setCurrentIndex(
        FModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (FChangeBtn->isEnabled())
        CorrespPersonsQueryBtnsRefresh();
    ActivePersonId = FPart.Persons().at(row).Key;
}

void TContactPersonsTab::SetActivePerson() {
    if (FPart.Persons().isEmpty())
        return;
    int row = ActivePersonId == 0 ? -1 : FPart.IndexOf(ActivePersonId);
    if (row < 0)
        row = 0;
    FRefreshing = true;
    FGrid->selectionModel()->setCurrentIndex(
        FModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FRefreshing = false;
}

void TContactPersonsTab::CorrespPersonsQueryBtnsRefresh() {
    if (TControlStateGroup* states = Card.ControlStates())
        states->FollowNew(FNewBtn, FChangeBtn, FLoaded && !FPart.Persons().isEmpty());
}

void TContactPersonsTab::NewBtnClick() {
    // A button its group keeps off does nothing, however it was pressed.
    if (!FNewBtn->isEnabled() || !Card.BeginEdit())
        return;
    QVariantMap values = NewPersonValues();
    if (!ShowCorrespPerson(*FDialogs, values, FPart.Categories(), Card.Operator().Boxes(), this))
        return;
    FPart.Add(values);
    RefreshList();
}

void TContactPersonsTab::ChangeBtnClick() {
    if (!FChangeBtn->isEnabled())
        return;
    const int row = CurrentRow();
    if (row < 0 || !Card.BeginEdit())
        return;
    const TContactPerson& person = FPart.Persons().at(row);
    const qint64 key = person.Key;
    QVariantMap values = person.Values;
    if (!ShowCorrespPerson(*FDialogs, values, FPart.Categories(), Card.Operator().Boxes(), this))
        return;
    FPart.Change(key, values);
    RefreshList();
}

void TContactPersonsTab::DeleteBtnClick() {
    const qint64 key = CurrentPerson();
    if (!FDeleteBtn->isEnabled() || key == 0 || !Card.BeginEdit())
        return;
    if (ShowMessageBox(Card.Operator().Boxes(),
                       Tr(QStringLiteral("Ar tikrai norite ištrinti šį kontaktą?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    FPart.Delete(key);
    RefreshList();
}

void TContactPersonsTab::Move(bool up) {
    if (!(up ? FUpBtn : FDownBtn)->isEnabled() || !Card.BeginEdit() || FPart.Persons().size() < 2)
        return;
    const qint64 key = CurrentPerson();
    if (key == 0)
        return;
    FPart.Move(key, up);
    ActivePersonId = key;
    RefreshList();
}
