/*
 * Puts the shared search frame into a dialog and runs that dialog for callers who need an object
 * chosen. The runner creates the window on first use and keeps it, so the criteria outlast a
 * showing. Each showing goes through Prepare, which sets the mode and the operator's rights, then
 * the modal run, and ends with ResultText and the dialog result. The mode held in FMode decides
 * what the map button does and whether a selection is also sent to the map.
 */
#include "ObjectsFilterFrm.h"
#include "ui_ObjectFilterFrm.h"
#include "ui_ObjectsFilterFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectFilterFrm.h"
#include "ObjectMaps.h"
#include "ProgramLog.h"
#include "Session.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace {

constexpr int SeeAllObjects = 19;

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
bool IsEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

TObjectsFilterFrm::TObjectsFilterFrm(const TSession& session, TReportDataModule& reports,
                                     sql::Connection* connection, IObjectMaps* maps,
                                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      FSession(session), FMaps(maps), ui(new Ui::TObjectsFilterFrm),
      FFilter(new TObjectFilterFrm(session, reports, nullptr, this)) {
    ui->setupUi(this);
    ui->NoLangFrameLay->addWidget(FFilter);
    FFilter->Connection = connection;
    if (maps)
        FFilter->Maps.Connect(maps);
    TranslateForm(this);
    FFilter->UseInWindow(FMode);
    Ui::TObjectFilterFrm* form = FFilter->Form();
    // Enter belongs to the criteria (search) and the grid (Select), never to a default button.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(form->SelectBtn, &QPushButton::clicked, this, &TObjectsFilterFrm::SelectBtnClick);
    connect(form->CancelBtn, &QPushButton::clicked, this, &TObjectsFilterFrm::CancelBtnClick);
    // The window's own road replaces the frame's choice by the map setting.
    disconnect(form->ShowOnMapBtn, &QPushButton::clicked, FFilter, nullptr);
    connect(form->ShowOnMapBtn, &QPushButton::clicked, this, &TObjectsFilterFrm::ShowOnMapBtnClick);
    connect(form->ObjectSearchDBG, &QTableView::doubleClicked, this,
            &TObjectsFilterFrm::SelectBtnClick);
    // The grid gets its key presses before the dialog does, so Enter on a row has to be caught in
    // eventFilter.
    form->ObjectSearchDBG->installEventFilter(this);
    connect(FFilter, &TObjectFilterFrm::Failed, this, &TObjectsFilterFrm::ShowFailure);
    LoadFilterFields();
}

TObjectsFilterFrm::~TObjectsFilterFrm() {
    // Only the generated form needs deleting; the frame is a child of this dialog and goes with
    // it.
    delete ui;
}

void TObjectsFilterFrm::Prepare(int mode) {
    FMode = mode;
    // Read again at each showing, because the kept window can outlive a login and the next
    // operator may have other rights.
    FFilter->Context.CurrentUserId = FSession.UserId().toLongLong();
    FFilter->Context.SeesAllObjects = FSession.HasPermission(SeeAllObjects);
    FFilter->UseInWindow(mode);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    FFilter->PrepareWindowShowing();
}

void TObjectsFilterFrm::SelectBtnClick() {
    // A double click on the grid arrives here as well, so an empty list or a missing selection
    // must leave the window open.
    const std::optional<TSelectedObject>& selected = FFilter->SelectedObject;
    if (FFilter->GetObjectCount() == 0 || !selected)
        return;
    // MainSubId 12 and Id 345 give "12_345".
    ResultText = QString::number(selected->MainSubId) + u'_' + QString::number(selected->Id);
    if (FMode == 3 && FMaps)
        FMaps->ShowObjectsOnMap(FFilter->PluginStatementOfCurrent());
    accept();
}

void TObjectsFilterFrm::CancelBtnClick() {
    ResultText = QStringLiteral("-1");
    reject();
}

void TObjectsFilterFrm::ShowOnMapBtnClick() {
    ProgramLog(QStringLiteral("Object filter form ShowOnMap button clicked."));
    // Other modes do nothing but close. The window always ends as rejected here, so the caller is
    // told that no object was chosen even though the map was served.
    if (FMode == 1) {
        ProgramLog(QStringLiteral("Filter window type is set to Map"));
        FFilter->SendObjectMarkers();
    } else if (FMode == 3) {
        ProgramLog(QStringLiteral("Filter window type is set to OrvexNavigation"));
        const QString statement = FFilter->PluginStatement();
        ProgramLog(statement);
        if (FMaps)
            FMaps->ShowObjectsOnMap(statement);
    }
    done(QDialog::Rejected);
}

void TObjectsFilterFrm::LoadFilterFields() {
    // The constructor calls this too: an unreadable list is only logged, so the window still
    // opens.
    try {
        FFilter->LoadFilterFields();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[OBJECTS] The search window's lists were not read: %1")
                       .arg(QString::fromUtf8(e.what())));
    }
}

void TObjectsFilterFrm::SaveFilterFields() {
    FFilter->SaveFilterFields();
}

void TObjectsFilterFrm::keyPressEvent(QKeyEvent* event) {
    // QDialog would call reject() itself on Escape, and ResultText would not be set to "-1".
    if (event->key() == Qt::Key_Escape) {
        CancelBtnClick();
        return;
    }
    // Swallowed so that QDialog does not look for a default button to click.
    if (IsEnter(event))
        return;
    QDialog::keyPressEvent(event);
}

bool TObjectsFilterFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FFilter->Form()->ObjectSearchDBG && event->type() == QEvent::KeyPress &&
        IsEnter(static_cast<QKeyEvent*>(event))) {
        if (FFilter->GetObjectCount() > 0 && FFilter->SelectedObject)
            SelectBtnClick();
        // Enter is consumed even without a selection, so the grid never handles it itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TObjectsFilterFrm::ShowFailure(const QString& text) {
    ShowPlainMessage(FSession.Boxes(), text);
}

// ---------------------------------------------------------------- runner

TObjectsFilterRunner::TObjectsFilterRunner(const TSession& session, TReportDataModule& reports,
                                           sql::Connection* connection, IObjectMaps* maps,
                                           IDialogRunner<TObjectsFilterFrm>* runner)
    : FSession(session), FReports(reports), FConnection(connection), FMaps(maps),
      FRunner(runner ? *runner : ModalDialogRunner<TObjectsFilterFrm>()) {}

bool TObjectsFilterRunner::ShowObjectsFilter(QString& resultText, int mode) {
    // Covers creating and preparing the window, not the run. On failure resultText stays as the
    // caller passed it.
    try {
        if (!FWindow)
            FWindow = new TObjectsFilterFrm(FSession, FReports, FConnection, FMaps, Owner);
        FWindow->Prepare(mode);
    } catch (const std::exception& e) {
        ShowPlainMessage(FSession.Boxes(),
                         Tr(QStringLiteral("SearchFailed")) + u' ' + QString::fromUtf8(e.what()));
        return false;
    }
    // The kept window still holds the result of its last showing; without the reset, a runner that
    // returns without finishing the dialog could report an old acceptance.
    FWindow->setResult(QDialog::Rejected);
    FRunner.Run(*FWindow);
    if (!FWindow)
        return false;
    // Copied whatever the outcome, so the text names a chosen object only when the return value is
    // true.
    resultText = FWindow->ResultText;
    return FWindow->result() == QDialog::Accepted;
}

void TObjectsFilterRunner::LoginCompleted() {
    // Without a window there is nothing to refresh: the constructor loads the lists when it is
    // first created.
    if (FWindow)
        FWindow->LoadFilterFields();
}

void TObjectsFilterRunner::LogoffStoring() {
    // If the window was never created, no criteria were entered and there is nothing to store.
    if (FWindow)
        FWindow->SaveFilterFields();
}
