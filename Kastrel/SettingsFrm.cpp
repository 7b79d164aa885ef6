/*
 * Copies a settings record into the dialog's widgets, lets the user edit them there, and writes
 * them back only once the server and database checks pass. SetDataSource must come before Save,
 * which does nothing without a record. Save runs the checks through the probes object and puts
 * failures to the user through the questions object; closing the dialog skips the write-back. The
 * element lists are tied to the record by row number alone, so filling, showing and writing back
 * must agree on the row order.
 */
#include "SettingsFrm.h"

#include "KastrelTranslator.h"
#include "ManagerContext.h"
#include "Questions.h"
#include "sqlbrowser/SqlBrowser.h"
#include "ui_SettingsFrm.h"

#include <QEvent>
#include <QHostAddress>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {

constexpr int kServerProbeMilliseconds = 2000;
constexpr int kDatabaseTimeoutSeconds = 5; // the client's own log-in time-out

// Blocks the calling thread until the connection is made, fails or the time runs out, at most
// about two seconds. The socket is dropped at once afterwards, as only the outcome matters.
bool ProbeServer(const QString& host, quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(host, port);
    const bool connected = socket.waitForConnected(kServerProbeMilliseconds);
    socket.abort();
    return connected;
}

// The real probes: a connection to the manager server, a session of the database.
class NetworkProbes final : public SettingsProbes {
public:
    explicit NetworkProbes(ManagerContext& context) : FContext(context) {}
    bool ServerProbe(const QString& host, quint16 port) override { return ProbeServer(host, port); }
    bool DatabaseProbe(const QString& server, const QString& user,
                       const QString& password) override {
        // The caller gets only a yes or no, so the failure text goes to the log here or is lost.
        const auto failure = ManagerDatabase::Probe(
            DatabaseSettings{server, user, password, kDatabaseTimeoutSeconds});
        if (failure)
            FContext.Log(QStringLiteral("[SETTINGS] Database test connection failed. ") + *failure);
        return !failure;
    }
    QStringList ListSqlServers() override { return sqlbrowser::listInstances(); }

private:
    ManagerContext& FContext;
};

// The row must exist: item() gives null outside the list, and it is dereferenced unchecked here
// and in Checked.
void SetChecked(QListWidget* list, int row, bool on) {
    list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
bool Checked(const QListWidget* list, int row) {
    return list->item(row)->checkState() == Qt::Checked;
}
bool AnyChecked(const QListWidget* list) {
    for (int i = 0; i < list->count(); ++i)
        if (Checked(list, i))
            return true;
    return false;
}

QString WithoutBlanks(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

// The own probes and questions are created only when none are handed in. FOwnProbes and
// FOwnQuestions are declared before the plain pointers that refer to them, so they are built
// first; keep that order in the header.
SettingsFrm::SettingsFrm(ManagerContext& context, SettingsProbes* probes, Questions* questions,
                         QWidget* parent)
    : QDialog(parent), FContext(context),
      FOwnProbes(probes ? nullptr : std::make_unique<NetworkProbes>(context)),
      FProbes(probes ? probes : FOwnProbes.get()),
      FOwnQuestions(questions ? nullptr
                              : std::make_unique<MessageBoxQuestions>(this, QMessageBox::Warning,
                                                                      QMessageBox::Critical)),
      FQuestions(questions ? questions : FOwnQuestions.get()), ui(new Ui::SettingsFrm) {
    ui->setupUi(this);

    const Translator& translator = FContext.Translation();
    // Without a language list the box stays empty, and WriteBack then keeps the record's language.
    if (const auto languages = translator.AvailableLanguages())
        ui->languageCmb->addItems(*languages);
    FillElementLists();

    ui->sqlServerCmb->installEventFilter(this);
    connect(ui->showDriverTooltipChk, &QCheckBox::toggled, ui->driverElementsLst,
            &QWidget::setEnabled);
    connect(ui->showObjectTooltipChk, &QCheckBox::toggled, ui->objectElementsLst,
            &QWidget::setEnabled);
    // One click ticks an element, wherever on its line. A click on the box itself is ticked by
    // the list already: the line's click then leaves it as it is (the state at the press tells).
    for (QListWidget* list : {ui->driverElementsLst, ui->objectElementsLst}) {
        // Mouse presses on a list reach its viewport, not the list widget, so the filter has to
        // sit there for eventFilter to see them.
        list->viewport()->installEventFilter(this);
        // A press on the text of an unticked line finds it still unticked at the click, so it is
        // ticked here. After a press on the box the list has already ticked it, the states differ,
        // and nothing more happens.
        connect(list, &QListWidget::itemClicked, list, [this](QListWidgetItem* item) {
            if (item->checkState() == FPressedCheck)
                item->setCheckState(FPressedCheck == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        });
    }
    connect(ui->saveBtn, &QPushButton::clicked, this, &SettingsFrm::Save);
    connect(ui->closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    translator.TranslateWindow(this);
}

// Defined here because Ui::SettingsFrm is complete only in this file, and the unique_ptr needs the
// complete type to delete it.
SettingsFrm::~SettingsFrm() = default;

const QList<MapProviderComboItem>& SettingsFrm::MapProviders() {
    return MapProviderList::Choices();
}

// The order of the keys fixes the row numbers that SetDataSource and WriteBack use: speed is row 1
// of the driver list, address row 1 of the object list. A key inserted or moved here must be
// followed in both.
void SettingsFrm::FillElementLists() {
    const Translator& t = FContext.Translation();
    for (const char* key : {"driverTooltipName", "driverTooltipSpeed", "driverTooltipLatitude",
                            "driverTooltipLongitude"})
        ui->driverElementsLst->addItem(t.Translate(QLatin1String(key)));
    for (const char* key :
         {"objectTooltipName", "objectTooltipAddress", "objectTooltipObjectNumber",
          "objectTooltipLatitude", "objectTooltipLongitude"})
        ui->objectElementsLst->addItem(t.Translate(QLatin1String(key)));
    for (QListWidget* list : {ui->driverElementsLst, ui->objectElementsLst})
        for (int i = 0; i < list->count(); ++i) {
            // The flags leave out selection: a line can be ticked but not highlighted. Setting a
            // check state is also what makes the box appear.
            list->item(i)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            list->item(i)->setCheckState(Qt::Unchecked);
        }
}

// Keeps the pointer for WriteBack and dereferences it at once, so it must not be null.
void SettingsFrm::SetDataSource(ManagerConfig* config) {
    FConfig = config;
    ManagerConfig& c = *config;
    // Kept so that CheckServer can tell an unchanged address and port and skip the probe.
    FInitialIP = c.ServerIP;
    FInitialPort = c.ServerPort;
    ui->sqlServerCmb->setEditText(c.SQLServer);
    ui->sqlUserNameTxt->setText(c.SQLUserName);
    ui->sqlPasswordTxt->setText(c.SQLPassword);
    ui->serverIPTxt->setText(c.ServerIP);
    ui->serverPortSpn->setValue(c.ServerPort);
    ui->historyTimeSpn->setValue(c.HistoryTime);
    ui->inactiveTimeSpn->setValue(c.InactiveTime);
    // A language missing from the box gives index -1, which selects nothing; WriteBack then leaves
    // the record's language alone.
    ui->languageCmb->setCurrentIndex(ui->languageCmb->findText(c.Language));
    ui->showDriverTooltipChk->setChecked(c.ShowDriverTooltip);
    ui->showObjectTooltipChk->setChecked(c.ShowObjectTooltip);
    // Set directly because toggled is emitted only on a change: a check box that already had the
    // record's value would leave its list in the wrong state.
    ui->driverElementsLst->setEnabled(c.ShowDriverTooltip);
    ui->objectElementsLst->setEnabled(c.ShowObjectTooltip);
    ui->eventFinishActionChk->setChecked(c.EventFinishAction);

    ui->mapProviderCmb->clear();
    // The provider's own index travels as item data, since it need not equal the row in the box. A
    // record naming an unknown provider falls back to index 1, and this correction goes into the
    // record immediately, even if the dialog is then closed without saving.
    int selected = -1;
    for (const MapProviderComboItem& provider : MapProviders()) {
        if (provider.Index == c.MapProviderIndex)
            selected = ui->mapProviderCmb->count();
        ui->mapProviderCmb->addItem(provider.Name, provider.Index);
    }
    if (selected < 0) {
        selected = ui->mapProviderCmb->findData(1);
        c.MapProviderIndex = 1;
        c.MapProviderName = QStringLiteral("Open street map");
    }
    ui->mapProviderCmb->setCurrentIndex(selected);

    const auto& d = c.DriverTooltipElements;
    SetChecked(ui->driverElementsLst, 0, d.ShowName);
    SetChecked(ui->driverElementsLst, 1, d.ShowSpeed);
    SetChecked(ui->driverElementsLst, 2, d.ShowLatitude);
    SetChecked(ui->driverElementsLst, 3, d.ShowLongitude);
    const auto& o = c.ObjectTooltipElements;
    SetChecked(ui->objectElementsLst, 0, o.ShowName);
    SetChecked(ui->objectElementsLst, 1, o.ShowAddress);
    SetChecked(ui->objectElementsLst, 2, o.ShowNumber);
    SetChecked(ui->objectElementsLst, 3, o.ShowLatitude);
    SetChecked(ui->objectElementsLst, 4, o.ShowLongitude);
}

// The first opening of the empty server list fills it with the servers that answer.
bool SettingsFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        for (QListWidget* list : {ui->driverElementsLst, ui->objectElementsLst})
            if (watched == list->viewport()) {
                const QListWidgetItem* item =
                    list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
                // A press beside the lines stores the partial state, which no element line is ever
                // given, so it cannot match one in the click handler.
                FPressedCheck = item ? item->checkState() : Qt::PartiallyChecked;
            }
    if (watched == ui->sqlServerCmb && event->type() == QEvent::MouseButtonPress &&
        !FServersListed && ui->sqlServerCmb->count() == 0) {
        // Set before the search, so that the list is asked for once only, even when no server is
        // found.
        FServersListed = true;
        // Adding items to an empty combo box can select the first one and overwrite the typed
        // name, so the name is kept and put back below. The match ignores case, so "SERVER1"
        // selects a listed "server1".
        const QString typed = ui->sqlServerCmb->currentText();
        ui->sqlServerCmb->addItems(FProbes->ListSqlServers());
        const int match = ui->sqlServerCmb->findText(typed, Qt::MatchFixedString);
        if (match >= 0)
            ui->sqlServerCmb->setCurrentIndex(match);
        else
            ui->sqlServerCmb->setEditText(typed);
    }
    // The press is passed on, so the box still opens and the lists still handle their clicks.
    return QDialog::eventFilter(watched, event);
}

// True means Save may go on, which includes a failed probe that the user chose to accept. A
// malformed address cannot be accepted that way.
bool SettingsFrm::CheckServer() {
    const Translator& t = FContext.Translation();
    const QString address = WithoutBlanks(ui->serverIPTxt->text());
    // Host names, empty text and IPv6 addresses are all refused here, and this test runs even when
    // the address is unchanged.
    if (QHostAddress(address).protocol() != QAbstractSocket::IPv4Protocol) {
        FQuestions->ShowError(t.Translate(QStringLiteral("serverIPInvalid")),
                              t.Translate(QStringLiteral("Error")));
        ui->serverIPTxt->setFocus();
        return false;
    }
    const auto port = quint16(ui->serverPortSpn->value());
    if (ui->serverIPTxt->text() == FInitialIP && port == FInitialPort)
        return true;
    if (FProbes->ServerProbe(address, port))
        return true;
    if (FQuestions->AskYesNo(t.TranslateLines(QStringLiteral("failConnect_Server")),
                             t.Translate(QStringLiteral("cannotConnect"))))
        return true;
    ui->serverPortSpn->setFocus();
    return false;
}

// Unlike the server, the database is probed at every save, changed or not. The outcome goes to
// SQLServerState, except when the user declines to go on: then the state stays as it was.
bool SettingsFrm::CheckDatabase() {
    const Translator& t = FContext.Translation();
    if (FProbes->DatabaseProbe(ui->sqlServerCmb->currentText(), ui->sqlUserNameTxt->text(),
                               ui->sqlPasswordTxt->text())) {
        FContext.SQLServerState(true);
        return true;
    }
    if (!FQuestions->AskYesNo(t.TranslateLines(QStringLiteral("failConnect_SQLServer")),
                              t.Translate(QStringLiteral("cannotConnect")))) {
        ui->sqlServerCmb->setFocus();
        return false;
    }
    FContext.SQLServerState(false);
    return true;
}

// The checks run in this order and stop at the first refusal, leaving the dialog open and the
// record unwritten.
void SettingsFrm::Save() {
    if (!FConfig || !CheckServer() || !CheckDatabase())
        return;
    // A tooltip with no element ticked would have nothing to show, so it is switched off. This
    // must precede WriteBack, which reads these check boxes.
    if (ui->showDriverTooltipChk->isChecked() && !AnyChecked(ui->driverElementsLst))
        ui->showDriverTooltipChk->setChecked(false);
    if (ui->showObjectTooltipChk->isChecked() && !AnyChecked(ui->objectElementsLst))
        ui->showObjectTooltipChk->setChecked(false);
    WriteBack();
    accept();
}

void SettingsFrm::WriteBack() {
    ManagerConfig& c = *FConfig;
    c.SQLServer = ui->sqlServerCmb->currentText();
    c.SQLUserName = ui->sqlUserNameTxt->text();
    c.SQLPassword = ui->sqlPasswordTxt->text();
    c.ServerIP = ui->serverIPTxt->text();
    c.ServerPort = uint16_t(ui->serverPortSpn->value());
    c.HistoryTime = uint16_t(ui->historyTimeSpn->value());
    c.InactiveTime = uint16_t(ui->inactiveTimeSpn->value());
    if (ui->languageCmb->currentIndex() >= 0)
        c.Language = ui->languageCmb->currentText();
    c.ShowDriverTooltip = ui->showDriverTooltipChk->isChecked();
    c.ShowObjectTooltip = ui->showObjectTooltipChk->isChecked();
    c.EventFinishAction = ui->eventFinishActionChk->isChecked();
    // Filled by position: rows 0 to 3 are name, speed, latitude and longitude, and the members
    // must be declared in that order.
    c.DriverTooltipElements = {Checked(ui->driverElementsLst, 0), Checked(ui->driverElementsLst, 1),
                               Checked(ui->driverElementsLst, 2),
                               Checked(ui->driverElementsLst, 3)};
    auto& o = c.ObjectTooltipElements;
    o.ShowName = Checked(ui->objectElementsLst, 0);
    o.ShowAddress = Checked(ui->objectElementsLst, 1);
    o.ShowNumber = Checked(ui->objectElementsLst, 2);
    o.ShowLatitude = Checked(ui->objectElementsLst, 3);
    o.ShowLongitude = Checked(ui->objectElementsLst, 4);
    const int provider = ui->mapProviderCmb->currentIndex();
    // Takes the provider's index from the item data, not the row number.
    c.MapProviderIndex = ui->mapProviderCmb->itemData(provider).toInt();
    c.MapProviderName = ui->mapProviderCmb->itemText(provider);
}
