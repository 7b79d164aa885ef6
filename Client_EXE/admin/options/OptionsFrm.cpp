/*
 * Builds the options pages from SettingRows(), shows the stored values and turns the operator's
 * edits back into cells for TOptionsData. The constructor makes the controls; FormShow must
 * follow, because it fills them and records in FShownAtLoad what they show, the baseline for
 * finding changes. An edit reaches ControlChanged, which renews the enabled states and marks the
 * dialog modified. OK runs SaveSettings, which collects the differences through ChangedRows and
 * passes them to FData.Save. The terminal lists take another path: their buttons edit the rows in
 * FData directly. The language is stored at once by its own button, outside the save.
 */
#include "OptionsFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"

#include "ui_OptionsFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace {
QLabel* Caption(const QString& key, QWidget* parent) {
    auto* label = new QLabel(Tr(key), parent);
    label->setObjectName(key + QStringLiteral("Lbl"));
    label->setProperty("noLang", true);
    return label;
}

QPushButton* Button(const char* name, const char* key, QWidget* parent) {
    auto* button = new QPushButton(Tr(QString::fromUtf8(key)), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setProperty("noLang", true);
    // In a QDialog a push button is auto-default unless told otherwise, so Enter in a text field
    // could press Add or Delete.
    button->setAutoDefault(false);
    return button;
}
} // namespace

TOptionsFrm::TOptionsFrm(TOptionsData& data, const TSettingLookups& lookups,
                         const TOptionsRights& rights, const TOptionsGeneral& general,
                         IOperatorMessages* boxes, QWidget* parent)
    : QDialog(parent), ui(new Ui::TOptionsFrm), FData(data), FLookups(lookups), FRights(rights),
      FGeneral(general), FBoxes(boxes) {
    // The sheets that BuildPages lays out exist only after setupUi.
    ui->setupUi(this);
    BuildPages();
    connect(ui->OkBtn, &QPushButton::clicked, this, &TOptionsFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TOptionsFrm::CancelBtnClick);
}

TOptionsFrm::~TOptionsFrm() {
    delete ui;
}

QWidget* TOptionsFrm::Page(TSettingPage page) const {
    switch (page) {
    case TSettingPage::MainWindow:
        return ui->MainWindowConfigurationSht;
    case TSettingPage::EventParameters:
        return ui->EventsParametersSht;
    case TSettingPage::SoundsColors:
        return ui->MainScreenSoundsColorsSht;
    case TSettingPage::General:
        return ui->GeneralParametersSht;
    case TSettingPage::Objects:
        return ui->ObjectParametersSht;
    case TSettingPage::Drivers:
        return ui->DriversSht;
    case TSettingPage::Map:
        return ui->MapSht;
    }
    return nullptr;
}

// The map holds the settings controls and the terminal lists' edits and grids; other widgets, such
// as LanguagesCmb or the list buttons, are found by searching the children.
QWidget* TOptionsFrm::Control(const QString& name) const {
    if (QWidget* control = FControls.value(name))
        return control;
    return findChild<QWidget*>(name);
}

void TOptionsFrm::BuildPages() {
    // Keeps each sheet's form so that the loop over the settings can append to the right page.
    QMap<QWidget*, QFormLayout*> forms;
    for (TSettingPage page :
         {TSettingPage::MainWindow, TSettingPage::EventParameters, TSettingPage::SoundsColors,
          TSettingPage::General, TSettingPage::Objects, TSettingPage::Drivers, TSettingPage::Map}) {
        QWidget* sheet = Page(page);
        auto* outer = new QVBoxLayout(sheet);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(sheet);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        if (page == TSettingPage::Drivers)
            scroll->setObjectName(QStringLiteral("ContainerScr"));
        auto* inner = new QWidget(scroll);
        auto* form = new QFormLayout(inner);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        scroll->setWidget(inner);
        outer->addWidget(scroll);
        forms.insert(sheet, form);
        // Runs before the settings rows are added, so the language and crash-report choices stand
        // at the top of the page.
        if (page == TSettingPage::General)
            BuildGeneralPage(inner);
    }
    for (const TSettingRow& row : SettingRows()) {
        QFormLayout* form = forms.value(Page(row.Page));
        QWidget* parent = form->parentWidget();
        QWidget* control = CreateSettingControl(row, FLookups, parent);
        // A check box takes the whole line without a caption. labelForField then gives null for
        // it, which is why FormShow and ApplyDependencies test the label.
        if (row.Kind == TSettingControl::Check)
            form->addRow(control);
        else
            form->addRow(Caption(QString::fromUtf8(row.Key), parent), control);
        // Later lookups use row.Control and FormShow uses the result without a null test, so the
        // object name set by CreateSettingControl has to equal row.Control.
        FControls.insert(control->objectName(), control);
        WatchSettingControl(control, row, this, &TOptionsFrm::ControlChanged);
        // An entry out of range is replaced as soon as the operator leaves it.
        if (row.OutOfRange >= 0)
            if (auto* spin = qobject_cast<QSpinBox*>(control))
                connect(spin, &QSpinBox::editingFinished, this, [spin, r = &row] {
                    // With Min 5, Max 60 and OutOfRange 10, leaving the box at 3 sets it to 10,
                    // while 5 and 60 stay. A negative OutOfRange switches the replacement off. The
                    // lambda keeps a pointer to the row, so the settings table has to outlive the
                    // dialog.
                    if (spin->value() < r->Min || spin->value() > r->Max)
                        spin->setValue(r->OutOfRange);
                });
    }
    QFormLayout* drivers = forms.value(ui->DriversSht);
    // The numbers 1 to 3 must follow both the order of FData.Lists() and the order of these calls,
    // since ShowList uses number - 1 as the index into Lists() and FListGrids.
    BuildTerminalList(drivers, FData.CustomResponses, 1, "CustomResponseEdt", "CustomResponses");
    BuildTerminalList(drivers, FData.QuickMessages, 2, "QuickMessageEdt", "QuickMessages");
    BuildTerminalList(drivers, FData.DriverStatuses, 3, "DriverStatusEdt", "DriverStatuses");
}

void TOptionsFrm::BuildGeneralPage(QWidget* page) {
    // The cast relies on BuildPages having given the page its QFormLayout before this call.
    auto* form = static_cast<QFormLayout*>(page->layout());
    auto* languages = new QComboBox(page);
    languages->setObjectName(QStringLiteral("LanguagesCmb"));
    auto* set = Button("SetBtn", "SetLanguage", page);
    auto* row = new QHBoxLayout;
    row->addWidget(languages, 1);
    row->addWidget(set);
    form->addRow(Caption(QStringLiteral("Languages"), page), row);
    auto* crash = new QCheckBox(Tr(QStringLiteral("eurekaWebSend")), page);
    crash->setObjectName(QStringLiteral("eurekaWebSendChk"));
    crash->setProperty("noLang", true);
    form->addRow(crash);
    connect(set, &QPushButton::clicked, this, &TOptionsFrm::SetBtnClick);
    // This choice has no settings row, so it is not part of ChangedRows; the caller reads it
    // through CrashReportUpload() after the dialog closes.
    connect(crash, &QCheckBox::toggled, this, [this] { SetModified(); });
}

void TOptionsFrm::BuildTerminalList(QFormLayout* form, TTerminalList& list, int number,
                                    const char* editName, const char* keyPrefix) {
    QWidget* parent = form->parentWidget();
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(editName));
    edit->setMaxLength(50);
    auto* grid = new QListWidget(parent);
    grid->setObjectName(QStringLiteral("NextDBGrid%1").arg(number));
    grid->setSortingEnabled(true);
    grid->setMinimumHeight(90);
    // Gives names such as AddBt1. The byte array is a temporary that lives until the end of the
    // Button call, long enough because Button copies the name into a QString.
    const auto name = [number](const char* stem) {
        return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(number).toUtf8();
    };
    auto* add = Button(name("AddBt").constData(), "AddTerminalRow", parent);
    auto* remove = Button(name("DeleteBt").constData(), "DeleteTerminalRow", parent);
    auto* clear = Button(name("DeleteAllBt").constData(), "DeleteAllTerminalRows", parent);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(edit, 1);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(clear);
    const QString key = QString::fromUtf8(keyPrefix);
    form->addRow(Caption(key, parent), buttons);
    form->addRow(grid);
    FListGrids << grid;
    FControls.insert(edit->objectName(), edit);
    FControls.insert(grid->objectName(), grid);
    // The button handlers keep this pointer into FData, so the data object must live as long as
    // the dialog.
    TTerminalList* rows = &list;
    connect(add, &QPushButton::clicked, this, [this, edit, rows, number] {
        const QString text = edit->text().trimmed();
        if (text.isEmpty())
            return;
        // The id 0 makes WriteList insert the row. Equal texts are not filtered out: adding the
        // same one twice gives two rows.
        rows->Rows << qMakePair(qint64(0), text);
        edit->clear();
        FDriverListsChanged = true;
        SetModified();
        ShowList(number);
    });
    connect(remove, &QPushButton::clicked, this, [this, grid, rows, number] {
        QListWidgetItem* current = grid->currentItem();
        if (!current)
            return;
        // The grid sorts by text, so its row number is not the index into Rows. With "b" and "a"
        // in Rows, the grid shows "a" first, but that item carries index 1.
        const int index = current->data(Qt::UserRole).toInt();
        if (index < 0 || index >= rows->Rows.size())
            return;
        rows->Rows.removeAt(index);
        FDriverListsChanged = true;
        SetModified();
        // Removing a row shifts the indexes after it, so the grid has to be rebuilt before the
        // next delete.
        ShowList(number);
    });
    connect(clear, &QPushButton::clicked, this, [this, rows, number] {
        rows->Rows.clear();
        // The server reads the lists again even when there was nothing to delete.
        FDriverListsChanged = true;
        SetModified();
        ShowList(number);
    });
}

// Rebuilds the grid from the edited rows and gives each item its index in Rows, which the delete
// button relies on. The first item becomes current, so a delete without a click removes that one.
void TOptionsFrm::ShowList(int number) {
    QListWidget* grid = FListGrids.value(number - 1);
    TTerminalList* list = FData.Lists().value(number - 1);
    if (!grid || !list)
        return;
    grid->clear();
    for (int i = 0; i < list->Rows.size(); ++i) {
        auto* item = new QListWidgetItem(list->Rows[i].second);
        item->setData(Qt::UserRole, i);
        grid->addItem(item);
    }
    if (grid->count() > 0)
        grid->setCurrentRow(0);
}

void TOptionsFrm::FormShow() {
    // Filling the controls fires their change signals; while this is set, ControlChanged renews
    // the enabled states but does not mark the dialog modified.
    FLoading = true;
    for (const TSettingRow& row : SettingRows()) {
        QWidget* control = FControls.value(QString::fromUtf8(row.Control));
        const QVariant shown = ShownSetting(row, FData.Cells(row));
        ShowSettingValue(control, row, shown);
        // What the control shows at once (a combo without the stored choice shows none).
        FShownAtLoad.insert(control->objectName(), SettingValueShown(control, row));
    }
    for (int number = 1; number <= 3; ++number)
        ShowList(number);
    if (auto* languages = findChild<QComboBox*>(QStringLiteral("LanguagesCmb"))) {
        languages->clear();
        languages->addItems(FGeneral.Languages);
        languages->setCurrentIndex(languages->findText(FGeneral.CurrentLanguage));
    }
    if (auto* crash = findChild<QCheckBox*>(QStringLiteral("eurekaWebSendChk"))) {
        // The toggled handler calls SetModified without looking at FLoading, so the signal itself
        // is blocked here.
        const QSignalBlocker quiet(crash);
        crash->setChecked(FGeneral.CrashReportUpload);
    }

    // The pages and the controls the operator may use.
    for (TSettingPage page :
         {TSettingPage::EventParameters, TSettingPage::SoundsColors, TSettingPage::General})
        ui->pageControl1->setTabVisible(ui->pageControl1->indexOf(Page(page)),
                                        FRights.SeeConfiguration);
    // Only rows of this kind disappear without the right; the others stay visible and are greyed
    // by ApplyDependencies. The label is hidden with its control, or the caption would stand
    // alone.
    for (const TSettingRow& row : SettingRows()) {
        if (row.Right != TSettingRight::ConfigurationHidden)
            continue;
        QWidget* control = FControls.value(QString::fromUtf8(row.Control));
        control->setVisible(FRights.ChangeConfiguration);
        if (auto* form = qobject_cast<QFormLayout*>(control->parentWidget()->layout()))
            if (QWidget* label = form->labelForField(control))
                label->setVisible(FRights.ChangeConfiguration);
    }
    // The list widgets belong to no settings row, so RowEnabled never reaches them and the right
    // is applied by object name. DeleteAllBt needs its own test because it does not begin with
    // DeleteBt.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->objectName().startsWith(QLatin1String("NextDBGrid")) ||
            w->objectName().startsWith(QLatin1String("AddBt")) ||
            w->objectName().startsWith(QLatin1String("DeleteBt")) ||
            w->objectName().startsWith(QLatin1String("DeleteAllBt")) ||
            w->objectName() == QLatin1String("CustomResponseEdt") ||
            w->objectName() == QLatin1String("QuickMessageEdt") ||
            w->objectName() == QLatin1String("DriverStatusEdt"))
            w->setEnabled(FRights.ChangeConfiguration);
    for (const char* name : {"LanguagesCmb", "SetBtn"})
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name)))
            w->setEnabled(FRights.ChangeConfiguration);
    ApplyDependencies();
    ui->pageControl1->setCurrentWidget(ui->MainWindowConfigurationSht);
    // Reset last, once the controls are filled, so that the dialog opens unmodified.
    FModified = false;
    FDriverListsChanged = false;
    FLoading = false;
}

// ChangeConfiguration and ConfigurationHidden need the same right; they differ only in that
// FormShow also hides the latter. A value outside the enum is refused.
bool TOptionsFrm::RightAllows(TSettingRight right) const {
    switch (right) {
    case TSettingRight::Anyone:
        return true;
    case TSettingRight::ChangeConfiguration:
    case TSettingRight::ConfigurationHidden:
        return FRights.ChangeConfiguration;
    case TSettingRight::DriverReactionTimes:
        return FRights.ChangeDriverReactionTimes;
    }
    return false;
}

// Follows EnabledBy upwards: if C depends on B and B on A, C is enabled only when the rights of
// all three allow it and both A and B are checked. A name that is no settings row or no check box
// leaves the row disabled. The chain must not lead back to itself, or the recursion would not end.
bool TOptionsFrm::RowEnabled(const TSettingRow& row) const {
    if (!RightAllows(row.Right))
        return false;
    if (!row.EnabledBy)
        return true;
    const TSettingRow* check = FindSettingRow(QString::fromUtf8(row.EnabledBy));
    const auto* box =
        qobject_cast<const QCheckBox*>(FControls.value(QString::fromUtf8(row.EnabledBy)));
    return check && box && RowEnabled(*check) && box->isChecked();
}

// Goes through the whole table after any change, because one check box can switch rows further
// down a chain that do not name it directly.
void TOptionsFrm::ApplyDependencies() {
    for (const TSettingRow& row : SettingRows()) {
        QWidget* control = FControls.value(QString::fromUtf8(row.Control));
        const bool enabled = RowEnabled(row);
        control->setEnabled(enabled);
        if (auto* form = qobject_cast<QFormLayout*>(control->parentWidget()->layout()))
            if (QWidget* label = form->labelForField(control))
                label->setEnabled(enabled);
    }
}

void TOptionsFrm::ControlChanged() {
    ApplyDependencies();
    if (!FLoading)
        SetModified();
}

void TOptionsFrm::SetBtnClick() {
    auto* languages = findChild<QComboBox*>(QStringLiteral("LanguagesCmb"));
    if (!languages || languages->currentIndex() < 0 || !FGeneral.LanguageSetting)
        return;
    // Takes effect whatever happens to the dialog afterwards: Cancel does not undo it, and
    // FModified stays as it was.
    FGeneral.LanguageSetting->Save(languages->currentText());
    ProgramLog(QStringLiteral("[Settings] The language chosen for the next start: ") +
               languages->currentText());
    ShowPlainMessage(FBoxes, Tr(QStringLiteral("restartSoftware")));
}

bool TOptionsFrm::CrashReportUpload() const {
    const auto* crash = findChild<QCheckBox*>(QStringLiteral("eurekaWebSendChk"));
    return crash ? crash->isChecked() : FGeneral.CrashReportUpload;
}

// Works in two passes: the first turns altered controls into cells, the second drops cells equal
// to the stored ones. On a refusal the map is left half filled, so the caller must not use it.
bool TOptionsFrm::ChangedRows(QMap<QString, TSettingCells>& changed, QString& problem) const {
    for (const TSettingRow& row : SettingRows()) {
        const QWidget* control = FControls.value(QString::fromUtf8(row.Control));
        const QVariant shown = SettingValueShown(control, row);
        // Compares with what the control showed after loading, not with the stored text, so a
        // stored value the control cannot show is not overwritten unless the operator touches it.
        if (shown == FShownAtLoad.value(control->objectName()))
            continue;
        const QString key = SettingKey(row);
        // Several controls may edit one stored row. The second starts from the cells the first has
        // already changed; starting from the loaded ones would lose the first edit.
        TSettingCells cells = changed.contains(key) ? changed.value(key) : FData.Cells(row);
        if (!StoreSetting(row, shown, cells, &problem)) {
            return false;
        }
        changed.insert(key, cells);
    }
    // Only rows whose stored values really differ are written.
    for (auto it = changed.begin(); it != changed.end();) {
        bool same = false;
        for (const TSettingRow& row : SettingRows())
            if (SettingKey(row) == it.key()) {
                const TSettingCells loaded = FData.Cells(row);
                // A row that does not exist yet is kept even with equal values. This lets an
                // operator's own row be created although its values match the station's.
                same = loaded.Exists() && loaded.SameValues(it.value());
                // Rows with the same key share their cells, so the first match decides.
                break;
            }
        // erase returns the iterator after the removed entry; advancing a removed one would be
        // invalid.
        it = same ? changed.erase(it) : std::next(it);
    }
    return true;
}

bool TOptionsFrm::SaveSettings() {
    QMap<QString, TSettingCells> changed;
    QString problem;
    if (!ChangedRows(changed, problem)) {
        ShowMessageBox(FBoxes, problem, Tr(QStringLiteral("Error")), miError, this, mbOk);
        return false;
    }
    bool listsPending = false;
    for (TTerminalList* list : FData.Lists())
        listsPending = listsPending || list->Pending();
    QSet<QString> titles;
    for (const TSettingRow& row : SettingRows())
        if (changed.contains(SettingKey(row)))
            titles.insert(QString::fromUtf8(row.Title).toLower());
    try {
        // With nothing to write the database is left alone, but the call still counts as a success
        // and the dialog closes.
        if (!changed.isEmpty() || listsPending)
            FData.Save(changed);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Settings] The options could not be stored: ") +
                   QString::fromUtf8(e.what()));
        ShowMessageBox(FBoxes,
                       Tr(QStringLiteral("optionsSaveFailed")) + QStringLiteral("\n") +
                           QString::fromUtf8(e.what()),
                       Tr(QStringLiteral("Error")), miError, this, mbOk);
        return false;
    }
    // The titles are published only after Save has returned, so a failed save reports none.
    FSavedTitles = titles;
    // Set even when no row was written, so that a change of the crash-report choice alone still
    // reaches the caller.
    FStored = true;
    FModified = false;
    return true;
}

void TOptionsFrm::OkBtnClick() {
    if (SaveSettings())
        accept();
}

void TOptionsFrm::CancelBtnClick() {
    reject();
}

// Cancel, Escape and the window's close button all end here, so the question about unsaved changes
// is asked in one place.
void TOptionsFrm::reject() {
    if (!FModified) {
        QDialog::reject();
        return;
    }
    const int answer = ShowMessageBox(FBoxes, Tr(QStringLiteral("SaveChanges?")),
                                      Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo);
    if (answer == mrYes) {
        // Goes through the normal OK path, so a refused entry or a failed save leaves the dialog
        // open.
        OkBtnClick();
    } else if (answer == mrNo) {
        FModified = false;
        // The dropped list edits must not be reported through DriverListsChanged().
        FDriverListsChanged = false;
        QDialog::reject();
    }
    // The question closed without an answer: the dialog stays as it is.
}
