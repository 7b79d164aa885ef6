/*
 * Runs the page on which the operator sends a driver to the open event, writes to him and follows
 * his history. PrepareDriverPage fills the request fields and asks FLink.Module for the driver
 * list and history; the answers come in through DriverListChanged, DriverAcquired,
 * DriverNotAcquired and DriverAction. A request switches its panel off and starts WaitTimer, which
 * an answer stops and a timeout reports. The open event belongs to Host and the acquired driver to
 * FLink.Station, so the page asks them instead of keeping copies. The station, the module and the
 * database connection may each be absent.
 */
#include "DriversPageFra.h"

#include "ConnectionsModule.h"
#include "EventCardData.h"
#include "InputBoxFrm.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "SQLHelpers.h"
#include "StationData.h"
#include "TelvanoPictureList.h"

#include "ui_DriversPageFra.h"

#include "ProgramLog.h"
#include "sql/Connection.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// DriverIdRole, ResponseIdRole and IconRole may share one number because they sit on items of
// different widgets: the driver list, the answers and the history. EventIdRole needs its own, as
// it is stored beside the driver id.
constexpr int DriverIdRole = Qt::UserRole;
constexpr int EventIdRole = Qt::UserRole + 1;
constexpr int ResponseIdRole = Qt::UserRole;
constexpr int IconRole = Qt::UserRole;
// The two fixed answers ahead of the station's own.
constexpr int OkLine = 0;
// These are row numbers: RefreshCustomResponses must add the two lines first and in this order, or
// GetResponseMode reports the wrong answer.
constexpr int YesNoLine = 1;

// The drivers are drawn by state: the open event's driver red, another event's silver.
class TDriverLineDelegate : public QStyledItemDelegate {
public:
    TDriverLineDelegate(const TDriversPageFra* page, QObject* parent)
        : QStyledItemDelegate(parent), Page(page) {}

protected:
    // The colour is asked for at paint time and not stored in the line, so repainting the viewport
    // is enough after the open event changes.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor color = Page->DriverLineColor(index.data(EventIdRole).toInt());
        if (!color.isValid())
            return;
        // Both roles are set so that the colour also holds on a selected line.
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText})
            option->palette.setColor(role, color);
    }

private:
    const TDriversPageFra* Page;
};

// The history's first column: the entry's picture centred in the cell.
class TEntryPictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base class draws background and selection first; the picture then goes on top. An
        // entry without a picture keeps the plain cell.
        QStyledItemDelegate::paint(painter, option, index);
        const QPixmap picture = TelvanoPicture(index.data(IconRole).toInt());
        if (!picture.isNull())
            painter->drawPixmap(option.rect.center() -
                                    QPoint(TelvanoPictureSize / 2, TelvanoPictureSize / 2),
                                picture);
    }
};

QString HexByte(const QVariant& value) {
    // At least two digits, padded with zero: 10 gives "0A", while 300 gives "12C" uncut.
    return QStringLiteral("%1").arg(value.toLongLong(), 2, 16, QLatin1Char('0')).toUpper();
}

// A coordinate as stored, without the binary fraction's noise (25.2863, not 25.28629999...).
QString CoordinateText(const QVariant& value) {
    if (value.isNull())
        return QString();
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The 'g' format drops trailing zeros, so a stored 0.0 becomes exactly "0", the text
    // UsableCoordinate refuses. Text that is not a number passes through unchanged.
    return ok ? QString::number(number, 'g', 12) : value.toString();
}

// Empty text is what CoordinateText gives for null; like "0" it means that the object has no
// position.
bool UsableCoordinate(const QString& text) {
    return !text.isEmpty() && text != QLatin1String("0");
}

} // namespace

TDriversPageFra::TDriversPageFra(IDriversPageHost* host, QWidget* parent)
    : QWidget(parent), ui(new Ui::TDriversPageFra), Host(host) {
    ui->setupUi(this);
    ui->NoLangActionRequiredPnl->hide();
    ui->BadCoordsLab->setStyleSheet(QStringLiteral("color: red"));
    // A view does not take ownership of its delegate, so the list is given as parent to delete it.
    ui->DriversLbx->setItemDelegate(new TDriverLineDelegate(this, ui->DriversLbx));
    ui->cxGrid2->setColumnCount(3);
    ui->cxGrid2->setItemDelegateForColumn(0, new TEntryPictureDelegate(ui->cxGrid2));
    ui->cxGrid2->verticalHeader()->hide();
    ui->cxGrid2->horizontalHeader()->setStretchLastSection(true);
    ui->cxGrid2->setColumnWidth(0, TelvanoPictureSize + 8);
    TranslateTexts();

    DriverMenuPop = new QMenu(this);
    DriverMenuPop->setObjectName(QStringLiteral("DriverMenuPop"));
    DriverMenuPop->addActions({ui->ReleaseDriverMmi, ui->ChangeNamePmi,
                               ui->SendObjectDescriptionPmi, ui->setObjectCoordsMmi});
    connect(DriverMenuPop, &QMenu::aboutToShow, this, &TDriversPageFra::DriverMenuPopPopup);
    connect(ui->DriversLbx, &QListWidget::currentItemChanged, this,
            &TDriversPageFra::DriverMenuPopPopup);

    // One timer serves whichever wait is running; StartWaitTimer sets the interval and the method
    // to call.
    WaitTimer.setSingleShot(true);
    connect(&WaitTimer, &QTimer::timeout, this, &TDriversPageFra::WaitTimerTimer);
    connect(ui->SendGPSBtn, &QPushButton::clicked, this, &TDriversPageFra::SendGPSBtnClick);
    connect(ui->ReleaseDriverBtn, &QPushButton::clicked, this,
            &TDriversPageFra::ReleaseDriverBtnClick);
    connect(ui->callDriverBtn, &QPushButton::clicked, this, &TDriversPageFra::callDriverBtnClick);
    connect(ui->SendBtn, &QPushButton::clicked, this, &TDriversPageFra::SendBtnClick);
    connect(ui->DriversLbx, &QListWidget::itemClicked, this, &TDriversPageFra::DriversLbxClick);
    // Qt emits this signal only while the list's context menu policy is CustomContextMenu.
    connect(ui->DriversLbx, &QWidget::customContextMenuRequested, this,
            &TDriversPageFra::DriversLbxContextPopup);
    connect(ui->CustomResponsesClb, &QListWidget::itemChanged, this,
            &TDriversPageFra::CustomResponsesClbClickCheck);
    connect(ui->ReleaseDriverMmi, &QAction::triggered, this,
            &TDriversPageFra::ReleaseDriverMmiClick);
    connect(ui->ChangeNamePmi, &QAction::triggered, this, &TDriversPageFra::ChangeNamePmiClick);
    connect(ui->SendObjectDescriptionPmi, &QAction::triggered, this,
            &TDriversPageFra::SendObjectDescriptionPmiClick);
    connect(ui->setObjectCoordsMmi, &QAction::triggered, this,
            &TDriversPageFra::setObjectCoordsMmiClick);
    // Comes last because it needs the menu and the form in place. Host is not asked yet: without a
    // current line DriverMenuPopPopup stops before GetCurrentEventId.
    Clear();
}

TDriversPageFra::~TDriversPageFra() {
    delete ui;
}

// The panels' own names keep the translator out of them: their texts are set here.
void TDriversPageFra::TranslateTexts() {
    ui->LatitudeLab->setText(Tr(QStringLiteral("latitude")));
    ui->LongitudeLab->setText(Tr(QStringLiteral("longitude")));
    ui->BadCoordsLab->setText(Tr(QStringLiteral("BadCoords")));
    ui->SendCoordsChk->setText(Tr(QStringLiteral("SendCoords")));
    ui->TitleLab->setText(Tr(QStringLiteral("Title")));
    ui->SendGPSBtn->setText(Tr(QStringLiteral("SendGPS")));
    ui->ReleaseDriverBtn->setText(Tr(QStringLiteral("ReleaseDriver")));
    ui->callDriverBtn->setText(Tr(QStringLiteral("callDriver")));
    ui->WriteMessageLab->setText(Tr(QStringLiteral("WriteMessage")));
    ui->NeedAttentionLab->setText(Tr(QStringLiteral("NeedAttention")));
    ui->AnswersLab->setText(Tr(QStringLiteral("Answers")));
    ui->SendBtn->setText(Tr(QStringLiteral("Send")));
    ui->HistoryLab->setText(Tr(QStringLiteral("History")));
    ui->cxGrid2->setHorizontalHeaderLabels(
        {QString(), Tr(QStringLiteral("Time")), Tr(QStringLiteral("Action"))});
}

QString TDriversPageFra::EventField(const char* name) const {
    return Host->DriversEvent().Field(name);
}

int TDriversPageFra::GetCurrentEventId() const {
    bool ok = false;
    const int id = EventField("id_").toInt(&ok);
    // -1 covers a missing, unreadable or non-positive id. Lines in the driver list store 0 or
    // more, so without an open event no line matches it.
    return ok && id > 0 ? id : -1;
}

TDriverState TDriversPageFra::StateOf(const QListWidgetItem* item) {
    // No item gives a default state, so callers can test DriverId or EventId without checking the
    // line first.
    if (!item)
        return {};
    return {item->data(DriverIdRole).toString(), item->data(EventIdRole).toInt()};
}

QColor TDriversPageFra::DriverLineColor(int eventId) const {
    // The invalid colour leaves a free driver in the normal style. With event 57 open, a driver on
    // 57 is red and one on 60 silver; with no event open, each busy driver is silver.
    if (eventId == 0)
        return QColor();
    return eventId == GetCurrentEventId() ? QColor(Qt::red) : QColor(192, 192, 192);
}

QString TDriversPageFra::SelectedDriverId() const {
    return StateOf(ui->DriversLbx->currentItem()).DriverId;
}

void TDriversPageFra::SetDriverPanelEnabled(TPanel panel, bool enabled) {
    switch (panel) {
    case TPanel::Acquire: {
        // Judged from the texts now in the fields, so they must be filled before this call, as
        // PrepareDriverPage does.
        const bool usable =
            UsableCoordinate(ui->LatitudeEdt->text()) && UsableCoordinate(ui->LongitudeEdt->text());
        // Coordinates that are not usable are never offered.
        ui->SendCoordsChk->setEnabled(enabled && usable);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ui->LatitudeLab, ui->LatitudeEdt, ui->LongitudeLab, ui->LongitudeEdt, ui->TitleLab,
                 ui->CoordsTitleEdt, ui->SendGPSBtn})
            w->setEnabled(enabled);
        break;
    }
    case TPanel::Messages:
        for (QWidget* w : std::initializer_list<QWidget*>{ui->WriteMessageLab, ui->NeedAttentionLab,
                                                          ui->DriverMessageMmo, ui->AnswersLab,
                                                          ui->CustomResponsesClb, ui->SendBtn})
            w->setEnabled(enabled);
        break;
    case TPanel::History:
        ui->HistoryLab->setEnabled(enabled);
        ui->cxGrid2->setEnabled(enabled);
        break;
    }
}

void TDriversPageFra::Clear() {
    // A wait still running belongs to the event being left; its timeout message must not appear
    // afterwards. The driver list itself stays, since it is not tied to one event.
    WaitTimer.stop();
    WaitHandler = nullptr;
    ui->cxGrid2->setRowCount(0);
    ui->LatitudeEdt->clear();
    ui->LongitudeEdt->clear();
    ui->CoordsTitleEdt->clear();
    ui->DriverMessageMmo->clear();
    SetDriverPanelEnabled(TPanel::Messages, false);
    SetDriverPanelEnabled(TPanel::History, false);
    ui->ReleaseDriverBtn->setEnabled(false);
    ReleaseDriverControls();
    DriverMenuPopPopup();
    // No item changes here, yet the colours depend on the open event, so the repaint has to be
    // asked for.
    ui->DriversLbx->viewport()->update();
}

// Resets only the call button and its phone tooltip; nothing is sent to the station.
void TDriversPageFra::ReleaseDriverControls() {
    ui->callDriverBtn->setEnabled(false);
    ui->callDriverBtn->setToolTip(QString());
}

void TDriversPageFra::PrepareDriverPage() {
    ReleaseDriverControls();
    ui->DriversLbx->viewport()->update();
    // With any other status only the call button is reset and the list repainted; the fields, the
    // history and a running wait stay as they were.
    if (EventField("status_") != QLatin1String("3"))
        return;
    // WaitHandler may keep its old value: it is used only on a timeout, and StartWaitTimer
    // replaces it.
    WaitTimer.stop();
    ui->ReleaseDriverBtn->setEnabled(false);
    if (FLink.Module) {
        FLink.Module->SendRefreshDriverList();
        FLink.Module->SendDriverHistoryReq(GetCurrentEventId());
    }
    const QVariantMap& event = Host->DriversEvent().Event;
    ui->LatitudeEdt->setText(CoordinateText(event.value(QStringLiteral("latitude"))));
    ui->LongitudeEdt->setText(CoordinateText(event.value(QStringLiteral("longitude"))));
    SetDriverPanelEnabled(TPanel::Acquire, true);
    const bool usable =
        UsableCoordinate(ui->LatitudeEdt->text()) && UsableCoordinate(ui->LongitudeEdt->text());
    // If either coordinate is missing, the warning shows and the box is unticked and locked; the
    // driver can still be requested, but without a position.
    ui->BadCoordsLab->setVisible(!usable);
    ui->SendCoordsChk->setChecked(usable);
    ui->SendCoordsChk->setEnabled(usable);
    // Empty parts are skipped, so no double commas arise: "1204", "Shop", no address, "Fire" and
    // subgroup 10 give "1204, Shop, Fire, 0A".
    QString title = EventField("objectnr");
    for (const char* field : {"objectname", "address", "reactionname"}) {
        const QString text = EventField(field);
        if (!text.isEmpty())
            title += QStringLiteral(", ") + text;
    }
    const QVariant subgroup = event.value(QStringLiteral("subgroup"));
    if (!subgroup.isNull())
        title += QStringLiteral(", ") + HexByte(subgroup);
    ui->CoordsTitleEdt->setText(title);
    SetDriverPanelEnabled(TPanel::Messages, false);
    SetDriverPanelEnabled(TPanel::History, false);
    // The previous event's entries go; DriverAction adds the new ones row by row.
    ui->cxGrid2->setRowCount(0);
    // The answers are read once for the page's lifetime, but tried again on the next call as long
    // as no read has succeeded.
    if (!ResponsesLoaded)
        RefreshCustomResponses();
}

void TDriversPageFra::RefreshCustomResponses() {
    // The lines are already in the list when their check state is set, which would otherwise call
    // CustomResponsesClbClickCheck for each of them.
    const QSignalBlocker block(ui->CustomResponsesClb);
    ui->CustomResponsesClb->clear();
    const auto add = [this](const QString& text, int id) {
        auto* line = new QListWidgetItem(text, ui->CustomResponsesClb);
        // Without ItemIsSelectable a line can be ticked but not selected.
        line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        line->setCheckState(Qt::Unchecked);
        line->setData(ResponseIdRole, id);
    };
    // Id 0 marks the fixed answers, which GetCheckedResponseIds leaves out. They are added before
    // the database is asked, so they are there even without a connection.
    add(Tr(QStringLiteral("Ok")), 0);
    add(Tr(QStringLiteral("Yes/No")), 0);
    sql::Connection* db = Host->DriversConnection();
    if (!db)
        return;
    try {
        const sql::ResultSet rows =
            db->queryFirst(QStringLiteral("SELECT * FROM TelvanoCustomResponses"));
        for (int r = 0; r < rows.rowCount(); ++r)
            add(rows.value(r, QStringLiteral("response")).toString(),
                rows.value(r, QStringLiteral("id")).toInt());
        // Set only after the last row: a read that throws halfway leaves this false, and the next
        // attempt clears the list and starts again.
        ResponsesLoaded = true;
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Drivers] The custom answers could not be read: ") +
                   QString::fromUtf8(e.what()));
    }
}

void TDriversPageFra::DriverListChanged() {
    if (!FLink.Station)
        return;
    const QStringList drivers = FLink.Station->GetDrivers();
    // The new list may show that the driver has left the event, so he is dropped first and set
    // again at the end only if a line still carries the open event.
    FLink.Station->ClearAcquiredDriver();
    const QListWidgetItem* selected = ui->DriversLbx->currentItem();
    // The selection is found again by caption, state included. If that caption does not come back
    // unchanged, no line is selected.
    const QString remembered = selected ? selected->text() : QString();
    ui->DriversLbx->clear();
    const int current = GetCurrentEventId();
    QString held;
    // Five texts a driver: id, name, event id ("0" when free), free state, busy state.
    for (qsizetype i = 0; i + 5 <= drivers.size(); i += 5) {
        // An incomplete group at the end is never reached: 12 texts make two drivers and the last
        // two are ignored.
        const QString driverId = drivers[i].trimmed();
        if (driverId.isEmpty())
            continue;
        bool ok = false;
        // An unreadable or negative event id counts as 0, so the line is drawn as free.
        int eventId = drivers[i + 2].trimmed().toInt(&ok);
        if (!ok || eventId < 0)
            eventId = 0;
        // For "Car 1" with event "57", free text "free" and busy text "busy", the caption is "Car
        // 1 (busy)"; with event "0" it is "Car 1 (free)".
        const QString state =
            drivers[i + 2] != QLatin1String("0") ? drivers[i + 4] : drivers[i + 3];
        const QString caption =
            state.isEmpty() ? drivers[i + 1] : drivers[i + 1] + QStringLiteral(" (") + state + u')';
        auto* line = new QListWidgetItem(caption);
        line->setData(DriverIdRole, driverId);
        line->setData(EventIdRole, eventId);
        ui->DriversLbx->addItem(line);
        if (current > 0 && eventId == current)
            held = driverId;
    }
    ui->DriversLbx->setCurrentItem(nullptr);
    for (int r = 0; r < ui->DriversLbx->count(); ++r)
        if (ui->DriversLbx->item(r)->text() == remembered)
            ui->DriversLbx->setCurrentRow(r);
    // A driver already on the open event is this operator's without a request.
    if (!held.isEmpty())
        FLink.Station->SetAcquiredDriver(held);
}

void TDriversPageFra::DriversLbxClick() {
    // Once a driver holds the open event, a request is possible only from his own line: with the
    // holder in row 2, a click on row 0 switches the panel off. Without an open event the search
    // is skipped and the panel comes on, but SendGPSBtnClick then refuses to send.
    const int current = GetCurrentEventId();
    int holder = -1;
    for (int r = 0; r < ui->DriversLbx->count() && current > 0; ++r)
        if (StateOf(ui->DriversLbx->item(r)).EventId == current) {
            holder = r;
            break;
        }
    SetDriverPanelEnabled(TPanel::Acquire, holder < 0 || holder == ui->DriversLbx->currentRow());
}

// There is only one wait at a time: a second call replaces both the interval and the handler of
// the first.
void TDriversPageFra::StartWaitTimer(int interval, TWaitHandler handler) {
    WaitTimer.stop();
    WaitTimer.setInterval(interval);
    WaitHandler = handler;
    WaitTimer.start();
}

void TDriversPageFra::WaitTimerTimer() {
    WaitTimer.stop();
    // The handler is taken out before it runs, so it could start a new wait without having that
    // one cleared afterwards.
    if (auto handler = std::exchange(WaitHandler, nullptr))
        (this->*handler)();
}

void TDriversPageFra::AcquireTimeout() {
    // Switched on again so that the operator can repeat the request; an answer arriving late is
    // still taken by DriverAcquired.
    SetDriverPanelEnabled(TPanel::Acquire, true);
    ShowPlainMessage(Boxes(), Tr(QStringLiteral("AcquireTimeout")));
}

void TDriversPageFra::SendGPSBtnClick() {
    const TDriverState line = StateOf(ui->DriversLbx->currentItem());
    const int current = GetCurrentEventId();
    // All three are needed: a selected driver, an open event and a module to send through.
    if (line.DriverId.isEmpty() || current <= 0 || !FLink.Module)
        return;
    QString autoSend;
    try {
        if (sql::Connection* db = Host->DriversConnection())
            GetVariable(QStringLiteral("autosendnotes"), autoSend, true, QString(), db);
    } catch (const std::exception& e) {
        // A failed read is only logged: the notes are an extra, and the request below still goes
        // out.
        ProgramLog(QStringLiteral("[Drivers] autosendnotes could not be read: ") +
                   QString::fromUtf8(e.what()));
    }
    // The notes are sent ahead of the request, and only when there are any.
    if (autoSend == QLatin1String("Yes")) {
        const QString notes = Host->LoadLongNotesForDriver();
        if (!notes.isEmpty())
            FLink.Module->SendDriverText(line.DriverId, notes);
    }
    QString title = ui->CoordsTitleEdt->text();
    // Double quotes and underscores do not reach the module: Shop "A_1" is sent as Shop 'A 1'.
    title.replace(u'"', u'\'');
    title.replace(u'_', u' ');
    const bool coordinates = ui->SendCoordsChk->isChecked();
    // Without the tick the request still goes out, with both coordinates empty.
    FLink.Module->SendAcquireDriver(EventField("objectnr"), QString::number(current), line.DriverId,
                                    title, EventField("objectid_").toLongLong(),
                                    coordinates ? ui->LatitudeEdt->text() : QString(),
                                    coordinates ? ui->LongitudeEdt->text() : QString());
    // Keeps a second request from being sent during the wait; DriverNotAcquired or AcquireTimeout
    // switches the panel on again.
    SetDriverPanelEnabled(TPanel::Acquire, false);
    Host->DriverSent();
    StartWaitTimer(AcquireWaitMs, &TDriversPageFra::AcquireTimeout);
}

void TDriversPageFra::DriverAcquired(const QString& driverId) {
    if (driverId.trimmed().isEmpty())
        return;
    SetDriverPanelEnabled(TPanel::Messages, true);
    SetDriverPanelEnabled(TPanel::History, true);
    // An active timer means that this answers the page's own request, and then the list is out of
    // date. The test has to come before the timer is stopped below.
    if (WaitTimer.isActive() && FLink.Module)
        FLink.Module->SendRefreshDriverList();
    WaitTimer.stop();
    WaitHandler = nullptr;
    ui->ReleaseDriverBtn->setEnabled(true);
    ReadDriverPhone(driverId);
}

// The driver id is matched against the imei column. No row, an empty phone, no connection or a
// failed read all end the same way: no tooltip and the call button off.
void TDriversPageFra::ReadDriverPhone(const QString& driverId) {
    QString phone;
    try {
        if (sql::Connection* db = Host->DriversConnection()) {
            const sql::ResultSet rows = db->queryFirst(
                QStringLiteral("SELECT phone FROM nedu.dbo.TelvanoDrivers WHERE imei = :imei"),
                {{QStringLiteral("imei"), driverId}});
            if (!rows.isEmpty())
                phone = rows.value(0, 0).toString();
        }
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Drivers] The driver's phone could not be read: ") +
                   QString::fromUtf8(e.what()));
    }
    ui->callDriverBtn->setToolTip(phone);
    ui->callDriverBtn->setEnabled(!phone.isEmpty());
}

void TDriversPageFra::DriverAcquiredByOther(const QString&) {
    // Only the list is renewed; a running wait goes on until DriverAcquired, DriverNotAcquired or
    // the timeout ends it.
    if (FLink.Module)
        FLink.Module->SendRefreshDriverList();
}

void TDriversPageFra::DriverNotAcquired() {
    // Stopped before the message is shown, so that the timeout does not report the same request a
    // second time.
    WaitTimer.stop();
    WaitHandler = nullptr;
    SetDriverPanelEnabled(TPanel::Acquire, true);
    if (FLink.Module)
        FLink.Module->SendRefreshDriverList();
    ShowPlainMessage(Boxes(), QStringLiteral("Driver acquire failed"));
}

void TDriversPageFra::DriverReleased(const QString&) {}

void TDriversPageFra::DriverAction(const TLogEntry& entry) {
    const QDateTime at = entry.DateTime();
    // Entries of today show the time alone, others the date as well. This is decided when the
    // entry arrives, so a row keeps its text after midnight.
    const QString time = at.date() == QDate::currentDate()
                             ? at.toString(QStringLiteral("HH:mm:ss"))
                             : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const int row = ui->cxGrid2->rowCount();
    ui->cxGrid2->insertRow(row);
    // The cell holds only the picture's index; TEntryPictureDelegate turns it into the picture
    // when painting.
    auto* picture = new QTableWidgetItem;
    picture->setData(IconRole, entry.GetImageIndex());
    ui->cxGrid2->setItem(row, 0, picture);
    ui->cxGrid2->setItem(row, 1, new QTableWidgetItem(time));
    ui->cxGrid2->setItem(row, 2, new QTableWidgetItem(entry.GetText()));
    ui->cxGrid2->resizeColumnToContents(1);
    ui->cxGrid2->scrollToBottom();
}

int TDriversPageFra::GetResponseMode() const {
    for (int r = 0; r < ui->CustomResponsesClb->count(); ++r) {
        if (ui->CustomResponsesClb->item(r)->checkState() != Qt::Checked)
            continue;
        // 0 means nothing ticked, 1 "Ok", 2 "Yes/No" and 3 custom answers. The first ticked row
        // decides, which is enough because CustomResponsesClbClickCheck keeps the fixed answers
        // apart from the rest: rows 2 and 4 ticked give 3.
        return r == OkLine ? 1 : r == YesNoLine ? 2 : 3;
    }
    return 0;
}

QStringList TDriversPageFra::GetCheckedResponseIds() const {
    QStringList ids;
    for (int r = 0; r < ui->CustomResponsesClb->count(); ++r) {
        const QListWidgetItem* line = ui->CustomResponsesClb->item(r);
        const int id = line->data(ResponseIdRole).toInt();
        // The fixed answers have id 0 and are told by the mode alone; ticked custom lines with ids
        // 7 and 9 give "7" and "9".
        if (line->checkState() == Qt::Checked && id > 0)
            ids << QString::number(id);
    }
    return ids;
}

// Custom answers combine; "Ok" and "Yes/No" stand alone.
void TDriversPageFra::CustomResponsesClbClickCheck(QListWidgetItem* item) {
    // Unticking a line emits itemChanged again. Without this guard, ticking "Ok" would untick
    // custom row 3, and the nested call for row 3 would take the new tick off "Ok".
    if (Checking || !item)
        return;
    Checking = true;
    const int row = ui->CustomResponsesClb->row(item);
    const auto untick = [this](int r) {
        ui->CustomResponsesClb->item(r)->setCheckState(Qt::Unchecked);
    };
    if (row > YesNoLine) {
        for (int r : {OkLine, YesNoLine})
            if (r < ui->CustomResponsesClb->count())
                untick(r);
    } else if (item->checkState() == Qt::Checked) {
        // Only ticking a fixed answer clears the others; unticking it changes nothing else.
        for (int r = 0; r < ui->CustomResponsesClb->count(); ++r)
            if (r != row)
                untick(r);
    }
    Checking = false;
}

void TDriversPageFra::SendBtnClick() {
    // The message goes to the acquired driver, whichever line is selected in the list.
    const QString driver = FLink.Station ? FLink.Station->AcquiredDriver() : QString();
    if (driver.isEmpty() || !FLink.Module)
        return;
    FLink.Module->SendDriverMsg(driver, ui->DriverMessageMmo->text(), GetResponseMode(),
                                GetCheckedResponseIds());
}

bool TDriversPageFra::ConfirmRelease() {
    // Any result other than Yes, such as a closed box, keeps the driver.
    return ShowMessageBoxFor(Boxes(),
                             Tr(QStringLiteral("Are you sure you want release the driver?")),
                             miWarning, mbYes | mbNo, this) == mrYes;
}

void TDriversPageFra::ReleaseDriverBtnClick() {
    // The question is asked only when there is an acquired driver to release.
    if (!FLink.Station || FLink.Station->AcquiredDriver().isEmpty() || !ConfirmRelease())
        return;
    // The release names the open event, not the driver.
    if (FLink.Module)
        FLink.Module->SendReleaseDriver(GetCurrentEventId());
    PrepareDriverPage();
    ReleaseDriverControls();
}

void TDriversPageFra::DriversLbxContextPopup(const QPoint& at) {
    if (!ui->DriversLbx->currentItem())
        return;
    DriverMenuPopPopup();
    // An item view reports the position in its viewport's coordinates, so the viewport has to
    // convert it.
    DriverMenuPop->popup(ui->DriversLbx->viewport()->mapToGlobal(at));
}

void TDriversPageFra::DriverMenuPopPopup() {
    const QListWidgetItem* selected = ui->DriversLbx->currentItem();
    const int eventId = StateOf(selected).EventId;
    // The description and the coordinates concern the open event, so they need the driver who
    // holds it. Release is offered on any selected line; for a free driver ReleaseDriverMmiClick
    // answers with a message.
    const bool open = selected && eventId > 0 && eventId == GetCurrentEventId();
    ui->SendObjectDescriptionPmi->setEnabled(open);
    ui->setObjectCoordsMmi->setEnabled(open);
    ui->ReleaseDriverMmi->setEnabled(selected != nullptr);
    ui->ChangeNamePmi->setEnabled(true);
}

void TDriversPageFra::ReleaseDriverMmiClick() {
    const QListWidgetItem* selected = ui->DriversLbx->currentItem();
    if (!selected)
        return;
    // Copied before the question is asked: a new driver list arriving meanwhile would delete the
    // item behind selected.
    const TDriverState line = StateOf(selected);
    if (line.EventId < 1) {
        ShowPlainMessage(Boxes(), Tr(QStringLiteral("DriverIsNotAquired")));
        return;
    }
    if (!ConfirmRelease())
        return;
    // The line's own event is released, which may be another than the open one;
    // ReleaseDriverBtnClick always uses the open one.
    if (FLink.Module)
        FLink.Module->SendReleaseDriver(line.EventId);
    PrepareDriverPage();
}

void TDriversPageFra::ChangeNamePmiClick() {
    // The id is kept from before the input box, so a list refreshed meanwhile cannot redirect the
    // new name to another driver.
    const QString driver = SelectedDriverId();
    if (driver.isEmpty())
        return;
    QString name;
    if (!ShowInputBox(Boxes(), Tr(QStringLiteral("DriverName")),
                      Tr(QStringLiteral("EnterDriverName")), name, false) ||
        name.isEmpty())
        return;
    if (FLink.Module)
        FLink.Module->SendChangeDriverName(driver, name);
    PrepareDriverPage();
}

void TDriversPageFra::SendObjectDescriptionPmiClick() {
    const QString driver = SelectedDriverId();
    if (driver.isEmpty())
        return;
    // Host supplies the notes while the driver comes from the list; they belong together because
    // the menu enables this action only for the open event's driver.
    const QString notes = Host->LoadLongNotesForDriver();
    if (FLink.Module)
        FLink.Module->SendDriverText(driver, notes);
}

void TDriversPageFra::setObjectCoordsMmiClick() {
    const TDriverState line = StateOf(ui->DriversLbx->currentItem());
    // Tested here as well, since the menu's state was worked out earlier and the list may have
    // changed since.
    if (line.EventId < 1) {
        ShowPlainMessage(Boxes(), Tr(QStringLiteral("DriverIsNotAquired")));
        return;
    }
    if (FLink.Module)
        FLink.Module->SendSetObjectCoords(line.EventId);
}

void TDriversPageFra::callDriverBtnClick() {
    const int current = GetCurrentEventId();
    // Only the event id is sent; the phone number in the tooltip is for the operator to see.
    if (current > 0 && FLink.Module)
        FLink.Module->SendCallDriver(current);
}
