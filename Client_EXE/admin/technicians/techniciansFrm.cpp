/*
 * Lets the operator edit technicians, the objects each may see and the history of those grants.
 * FormShow loads everything and must run before the dialog is shown. From then on FCurrent, -1 or
 * a row of FData, decides which record the fields and the grants grid show. Field edits go
 * straight into that record, and PostTechnician checks it before the operator moves on. FLoading
 * keeps the form's own filling of the fields from being taken for typing. Nothing reaches the
 * technician tables until OkBtnClick has checked all records and calls Write.
 */
#include "techniciansFrm.h"
#include "ui_techniciansFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"

#include "sql/Connection.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
QTableWidgetItem* Cell(const QString& text) {
    return new QTableWidgetItem(text);
}
// An invalid date stands for no limit, both in the grants grid and in the history.
QString DateOrNoLimit(const QDateTime& moment) {
    return moment.isValid() ? TechnicianDateText(moment) : Tr(QStringLiteral("noTimeLimit"));
}
QString PartShown(const QString& part) {
    QString text = part.isEmpty() ? QStringLiteral("?") : part;
    return text.replace(u'_', u'?');
}
} // namespace

// Only wires up the form; no data is read here. The connection is held by reference and must
// outlive the dialog.
TtechniciansFrm::TtechniciansFrm(sql::Connection& db, IOperatorMessages* boxes, QWidget* parent)
    : QDialog(parent), ui(new Ui::techniciansFrm), FDb(db), FBoxes(boxes) {
    ui->setupUi(this);
    TranslateForm(this);
    setWindowTitle(Tr(QStringLiteral("technicians")));
    const auto columns = [](QTableWidget* grid, const QStringList& keys) {
        QStringList titles;
        for (const QString& key : keys)
            titles << Tr(key);
        // The count comes first, because labels are applied only to columns that already exist.
        grid->setColumnCount(int(titles.size()));
        grid->setHorizontalHeaderLabels(titles);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    };
    columns(ui->TechniciansDbg, {QStringLiteral("name"), QStringLiteral("webLogin")});
    columns(ui->VisibleObjectsDbg, {QStringLiteral("ObjectId"), QStringLiteral("visibleFrom"),
                                    QStringLiteral("visibleUntil")});
    columns(ui->HistoryDbg, {QStringLiteral("dateModified"), QStringLiteral("User"),
                             QStringLiteral("forTechnician"), QStringLiteral("action"),
                             QStringLiteral("ObjectId"), QStringLiteral("visibleFrom"),
                             QStringLiteral("visibleUntil")});
    ui->AddingPrb->hide();
    // No dates yet: they are set when their tab is first opened.
    for (QDateTimeEdit* d :
         {ui->visibleFromDtp, ui->visibleUntilDtp, ui->FromFilterDtp, ui->ToFilterDtp})
        d->setDateTime(d->minimumDateTime());
    // Receiver: two hexadecimal digits or "?"; line: one; object id: up to six.
    const auto mask = [this](QLineEdit* edit, const QString& pattern) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    };
    // The patterns also accept an empty field; AddBtnClick deals with that. A validator restricts
    // typing only, not text set by the code.
    mask(ui->ReceiverEdt, QStringLiteral("[0-9A-Fa-f?]{0,2}"));
    mask(ui->LineEdt, QStringLiteral("[0-9A-Fa-f?]?"));
    mask(ui->ObjectIdEdt, QStringLiteral("[0-9A-Fa-f]{0,6}"));
    // textEdited is emitted for typing but not for setText, so the correction to upper case does
    // not call itself again.
    for (QLineEdit* e : {ui->ReceiverEdt, ui->LineEdt, ui->ObjectIdEdt})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
            if (text != text.toUpper())
                e->setText(text.toUpper());
        });

    connect(ui->NewBtn, &QPushButton::clicked, this, &TtechniciansFrm::NewBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TtechniciansFrm::DeleteBtnClick);
    connect(ui->AddBtn, &QPushButton::clicked, this, &TtechniciansFrm::AddBtnClick);
    connect(ui->RemoveBtn, &QPushButton::clicked, this, &TtechniciansFrm::RemoveBtnClick);
    connect(ui->RemoveHiddenBtn, &QPushButton::clicked, this,
            &TtechniciansFrm::RemoveHiddenBtnClick);
    connect(ui->OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->TechniciansDbg, &QTableWidget::cellClicked, this,
            [this](int row) { SelectTechnician(row); });
    // textChanged and toggled also fire when ShowTechnician fills the fields, which is why
    // FieldEdited looks at FLoading.
    for (QLineEdit* e : {ui->NameEdt, ui->webLoginEdt, ui->PasswordEdt})
        connect(e, &QLineEdit::textChanged, this, &TtechniciansFrm::FieldEdited);
    for (QCheckBox* c : {ui->activeChk, ui->activeUntilChk})
        connect(c, &QCheckBox::toggled, this, &TtechniciansFrm::FieldEdited);
    connect(ui->activeUntilDtp, &QDateTimeEdit::dateTimeChanged, this,
            &TtechniciansFrm::FieldEdited);
    connect(ui->showUntilRbt, &QRadioButton::toggled, this, &TtechniciansFrm::UpdateControls);
    connect(ui->TechnicianPgc, &QTabWidget::currentChanged, this, &TtechniciansFrm::PageChanged);
    for (QLineEdit* e : {ui->ReceiverFilterEdt, ui->LineFilterEdt, ui->ObjectFilterEdt})
        connect(e, &QLineEdit::textChanged, this, &TtechniciansFrm::ApplyHistoryFilter);
    // The box also switches the two date filters on or off, so the controls are updated together
    // with the rows.
    connect(ui->showNoTimeLimitChk, &QCheckBox::toggled, this, [this] {
        UpdateControls();
        ApplyHistoryFilter();
    });
    for (QDateTimeEdit* d : {ui->FromFilterDtp, ui->ToFilterDtp})
        connect(d, &QDateTimeEdit::dateTimeChanged, this, &TtechniciansFrm::ApplyHistoryFilter);
}

TtechniciansFrm::~TtechniciansFrm() {
    delete ui;
}

// Takes a language key, not a text. The title follows the icon: "error" for miError, "Warning" for
// any other.
void TtechniciansFrm::Tell(const QString& key, int icon) {
    ShowMessageBox(FBoxes, Tr(key), Tr(icon == miError ? QStringLiteral("error")
                                                       : QStringLiteral("Warning")),
                   icon, this, mbOk);
}

void TtechniciansFrm::FormShow() {
    // Exceptions from the queries in this method are not caught here, so the caller must handle
    // them before running the dialog.
    FData.Load(FDb);
    // Every object's main subgroup, to choose from.
    ui->ObjectsLbx->clear();
    const sql::ResultSet objects = FDb.queryFirst(
        QStringLiteral("SELECT receivernr, linenr, objectid FROM objects "
                       "WHERE mainsubgroup = 'Yes' ORDER BY receivernr, linenr, objectid"));
    for (int r = 0; r < objects.rowCount(); ++r) {
        TTechnicianGrant g;
        g.Receiver = objects.value(r, 0).toString().toUpper();
        g.Line = objects.value(r, 1).toString().toUpper();
        g.ObjectId = objects.value(r, 2);
        auto* item = new QListWidgetItem(g.NumberText(), ui->ObjectsLbx);
        // AddBtnClick builds its grants from these two roles. The item's text would not do, since
        // it shows a missing part and "_" alike as "?".
        item->setData(Qt::UserRole, QStringList{g.Receiver, g.Line});
        item->setData(Qt::UserRole + 1, g.ObjectId);
    }
    ReadHistory();
    // Set before the two calls below, which both read it to choose the row and the record.
    FCurrent = FData.Technicians().isEmpty() ? -1 : 0;
    ShowTechnicians();
    ShowTechnician();
    ui->TechnicianPgc->setCurrentWidget(ui->TechnicianDataSht);
}

// ---------------------------------------------------------------- technicians

void TtechniciansFrm::ShowTechnicians() {
    // Refills the grid from FData, row for row, so a grid row is also the index of its technician.
    // Meanwhile FLoading keeps SelectTechnician from acting.
    FLoading = true;
    const QList<TTechnician>& list = FData.Technicians();
    ui->TechniciansDbg->setRowCount(int(list.size()));
    for (int r = 0; r < list.size(); ++r) {
        ui->TechniciansDbg->setItem(r, 0, Cell(list.at(r).Name));
        ui->TechniciansDbg->setItem(r, 1, Cell(list.at(r).Username));
    }
    if (FCurrent >= 0)
        ui->TechniciansDbg->setCurrentCell(FCurrent, 0);
    FLoading = false;
}

void TtechniciansFrm::ShowTechnician() {
    // Without the flag, setting the name would run FieldEdited at once, and that would copy the
    // previous technician's log-in and password, still in the other fields, into the record now
    // current.
    FLoading = true;
    const TTechnician empty;
    // With no technician the fields are emptied from a default record.
    const TTechnician& t = FCurrent >= 0 ? FData.Technicians().at(FCurrent) : empty;
    ui->NameEdt->setText(t.Name);
    ui->webLoginEdt->setText(t.Username);
    ui->PasswordEdt->setText(t.Password);
    ui->activeChk->setChecked(t.Active);
    ui->activeUntilChk->setChecked(t.Active2);
    ui->activeUntilDtp->setDateTime(t.ActiveUntil.isValid() ? t.ActiveUntil
                                                            : QDateTime::currentDateTime());
    FLoading = false;
    // Runs after the flag is cleared and ends in UpdateControls, so the buttons match the record
    // just shown.
    ShowGrants();
}

void TtechniciansFrm::FieldEdited() {
    // Comes before the early return, since the controls must follow the check boxes even while a
    // record is being loaded.
    UpdateControls();
    if (FLoading || FCurrent < 0)
        return;
    // All fields are copied whichever one changed. The grid cells written at the end exist because
    // ShowTechnicians made a row for each record.
    TTechnician& t = FData.Technicians()[FCurrent];
    t.Name = ui->NameEdt->text();
    t.Username = ui->webLoginEdt->text();
    t.Password = ui->PasswordEdt->text();
    t.Active = ui->activeChk->isChecked();
    t.Active2 = ui->activeUntilChk->isChecked();
    t.ActiveUntil = ui->activeUntilDtp->dateTime();
    FData.MarkChanged();
    ui->TechniciansDbg->item(FCurrent, 0)->setText(t.Name);
    ui->TechniciansDbg->item(FCurrent, 1)->setText(t.Username);
}

void TtechniciansFrm::UpdateControls() {
    // Works everything out afresh from the data and the check boxes, so it can be called at any
    // time and in any order with other updates.
    const bool any = !FData.Technicians().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->DeleteBtn, ui->TechniciansDbg, ui->NameEdt, ui->webLoginEdt, ui->PasswordEdt,
             ui->activeChk, ui->ObjectPgc, ui->noTimeLimitRbt, ui->showUntilRbt, ui->AddBtn})
        w->setEnabled(any);
    const bool active = any && ui->activeChk->isChecked();
    ui->activeUntilChk->setEnabled(active);
    ui->activeUntilDtp->setEnabled(active);
    const bool limited = any && ui->showUntilRbt->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->visibleFromLab, ui->visibleFromDtp,
                                                      ui->visibleUntilLab, ui->visibleUntilDtp})
        w->setEnabled(limited);
    // Grants can be taken away only when the current technician has some; this is why ShowGrants
    // finishes by calling this method.
    const bool grants = FCurrent >= 0 && !FData.Technicians().at(FCurrent).Grants.isEmpty();
    ui->RemoveBtn->setEnabled(grants);
    ui->RemoveHiddenBtn->setEnabled(grants);
    // With the filter for unlimited rows on, the dates play no part in ApplyHistoryFilter.
    const bool dates = !ui->showNoTimeLimitChk->isChecked();
    ui->FromFilterDtp->setEnabled(dates);
    ui->ToFilterDtp->setEnabled(dates);
}

bool TtechniciansFrm::PostTechnician() {
    // The gate for leaving or extending the current record: selecting another, New, Add and OK all
    // stop when it returns false. It stores nothing, as FieldEdited has already done that. With no
    // current technician there is nothing to fail.
    if (FCurrent < 0)
        return true;
    QString field;
    const QString failed = FData.Check(FCurrent, &field);
    if (failed.isEmpty())
        return true;
    Tell(failed);
    // The tab is changed before the focus is set, because a field on a hidden page cannot show it.
    ui->TechnicianPgc->setCurrentWidget(ui->TechnicianDataSht);
    (field == QLatin1String("Password") ? ui->PasswordEdt : ui->webLoginEdt)->setFocus();
    return false;
}

bool TtechniciansFrm::SelectTechnician(int row) {
    // A row outside the list or a call during loading changes nothing; the result then tells only
    // whether the row is already current.
    if (FLoading || row == FCurrent || row < 0 || row >= FData.Technicians().size())
        return row == FCurrent;
    if (!PostTechnician()) {
        // The click has already moved the grid to the new row, so it is put back on the technician
        // whose data failed the check.
        FLoading = true;
        ui->TechniciansDbg->setCurrentCell(FCurrent, 0);
        FLoading = false;
        return false;
    }
    FCurrent = row;
    ui->TechniciansDbg->setCurrentCell(row, 0);
    ShowTechnician();
    // The tab does not change here, so PageChanged does not run; the expired grants of the new
    // technician are dropped by this call instead.
    if (ui->TechnicianPgc->currentWidget() == ui->VisibleObjectsSht)
        ShowVisibleObjects();
    return true;
}

void TtechniciansFrm::NewBtnClick() {
    if (!PostTechnician())
        return;
    // Append returns the last index, for example 2 when there were two technicians. The grid is
    // then rebuilt first, so that the new row exists when the fields are edited.
    FCurrent = FData.Append(QDateTime::currentDateTime());
    ShowTechnicians();
    ShowTechnician();
    ui->TechnicianPgc->setCurrentWidget(ui->TechnicianDataSht);
    ui->NameEdt->setFocus();
}

void TtechniciansFrm::DeleteBtnClick() {
    // There is no PostTechnician here: a record that fails its checks can still be deleted.
    if (FCurrent < 0)
        return;
    if (ShowMessageBox(FBoxes, Tr(QStringLiteral("doYouReallyWantToDeleteTechnician")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    FData.Remove(FCurrent);
    // Keeps the index within the shortened list: deleting row 2 of 3 gives min(2, 1) = 1, and
    // deleting the only row gives min(0, -1) = -1, no technician.
    FCurrent = qMin(FCurrent, int(FData.Technicians().size()) - 1);
    ShowTechnicians();
    ShowTechnician();
}

// ---------------------------------------------------------------- visible objects

void TtechniciansFrm::PageChanged(int) {
    // Both tabs refresh themselves each time they are opened; the data tab needs nothing, as
    // ShowTechnician keeps it filled.
    if (ui->TechnicianPgc->currentWidget() == ui->VisibleObjectsSht)
        ShowVisibleObjects();
    else if (ui->TechnicianPgc->currentWidget() == ui->HistorySht)
        ShowHistory();
}

void TtechniciansFrm::ShowVisibleObjects() {
    // The minimum date means that the field was not set yet, so the current time goes in once and
    // a period chosen later is kept.
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateTimeEdit* d : {ui->visibleFromDtp, ui->visibleUntilDtp})
        if (d->dateTime() == d->minimumDateTime())
            d->setDateTime(now);
    // Expired grants leave the record and not just the grid: those already stored are deleted from
    // the table by the next Write.
    FData.RemoveExpired(FCurrent, now);
    ShowGrants();
}

void TtechniciansFrm::ShowGrants() {
    // Grid row r shows grant r of the current technician; RemoveBtnClick depends on this match.
    const QList<TTechnicianGrant> grants =
        FCurrent >= 0 ? FData.Technicians().at(FCurrent).Grants : QList<TTechnicianGrant>();
    ui->VisibleObjectsDbg->setRowCount(int(grants.size()));
    for (int r = 0; r < grants.size(); ++r) {
        const TTechnicianGrant& g = grants.at(r);
        ui->VisibleObjectsDbg->setItem(r, 0, Cell(g.NumberText()));
        ui->VisibleObjectsDbg->setItem(r, 1, Cell(g.Limited ? DateOrNoLimit(g.From)
                                                            : Tr(QStringLiteral("noTimeLimit"))));
        ui->VisibleObjectsDbg->setItem(r, 2, Cell(g.Limited ? DateOrNoLimit(g.Until)
                                                            : Tr(QStringLiteral("noTimeLimit"))));
    }
    if (!grants.isEmpty())
        ui->VisibleObjectsDbg->setCurrentCell(0, 0);
    UpdateControls();
}

void TtechniciansFrm::AddBtnClick() {
    // Collects the requested grants first, then checks the period, and only then touches the
    // record, so each early return leaves the grants as they were.
    if (FCurrent < 0 || !PostTechnician())
        return;
    // The grants asked for: the typed number, or the objects chosen from the list.
    QList<TTechnicianGrant> asked;
    if (ui->ObjectPgc->currentWidget() == ui->NewNumberSht) {
        // A part left empty becomes "?", which Write stores as "_". A typed number therefore does
        // not produce a missing part.
        if (ui->ReceiverEdt->text().isEmpty())
            ui->ReceiverEdt->setText(QStringLiteral("?"));
        if (ui->LineEdt->text().isEmpty())
            ui->LineEdt->setText(QStringLiteral("?"));
        if (!ui->ObjectIdEdt->text().isEmpty()) {
            TTechnicianGrant g;
            g.Receiver = ui->ReceiverEdt->text().toUpper();
            g.Line = ui->LineEdt->text().toUpper();
            // The id is typed in hexadecimal: "1A2B" becomes 6699. Six digits at most, FFFFFF or
            // 16777215, fit easily.
            g.ObjectId = ui->ObjectIdEdt->text().toLongLong(nullptr, 16);
            asked << g;
        }
    } else {
        for (const QListWidgetItem* item : ui->ObjectsLbx->selectedItems()) {
            TTechnicianGrant g;
            const QStringList parts = item->data(Qt::UserRole).toStringList();
            g.Receiver = parts.value(0);
            g.Line = parts.value(1);
            g.ObjectId = item->data(Qt::UserRole + 1);
            asked << g;
        }
    }
    if (asked.isEmpty()) {
        Tell(QStringLiteral("objectIdMustNotBeEmpty"));
        return;
    }
    const bool limited = ui->showUntilRbt->isChecked();
    QDateTime from = ui->visibleFromDtp->dateTime();
    QDateTime until = ui->visibleUntilDtp->dateTime();
    if (limited) {
        for (QDateTimeEdit* d : {ui->visibleFromDtp, ui->visibleUntilDtp})
            if (!d->dateTime().isValid()) {
                Tell(QStringLiteral("incorrectDateEntered"));
                d->setDateTime(QDateTime::currentDateTime());
                d->setFocus();
                return;
            }
        // A period entered backwards is turned round: 10 May to 3 May is stored as 3 May to 10
        // May. The two fields keep what was typed.
        if (until < from)
            std::swap(from, until);
    }
    TTechnician& t = FData.Technicians()[FCurrent];
    // Looks at the grants as they are at the moment of the call. In the loop below it thus also
    // sees those just added, so the same number chosen twice is added once.
    const auto exists = [&t](const TTechnicianGrant& g) {
        for (const TTechnicianGrant& held : std::as_const(t.Grants))
            if (held.SameObject(g))
                return true;
        return false;
    };
    // A single known object gets a plain message and ends here. With several, the known ones are
    // left out, the rest are added, and one warning lists those skipped.
    if (asked.size() == 1 && exists(asked.first())) {
        Tell(QStringLiteral("objectAlreadyExists"));
        return;
    }
    ui->ObjectPgc->setEnabled(false);
    ui->AddingPrb->setRange(0, int(asked.size()));
    ui->AddingPrb->setValue(0);
    ui->AddingPrb->show();
    QStringList skipped;
    for (TTechnicianGrant g : std::as_const(asked)) {
        g.Limited = limited;
        // A grant without a limit gets invalid dates, whatever the disabled fields contain.
        g.From = limited ? from : QDateTime();
        g.Until = limited ? until : QDateTime();
        if (exists(g))
            skipped << g.NumberText();
        else
            t.Grants << g;
        ui->AddingPrb->setValue(ui->AddingPrb->value() + 1);
    }
    // The grants were added through a reference into the data, which does not set the changed flag
    // by itself.
    FData.MarkChanged();
    ui->AddingPrb->hide();
    ui->ObjectPgc->setEnabled(true);
    if (!skipped.isEmpty())
        ShowMessageBox(FBoxes, Tr(QStringLiteral("followingObjectsNotAdded")) + u'\n' +
                                   skipped.join(u'\n'),
                       Tr(QStringLiteral("Warning")), miWarning, this, mbOk);
    ShowGrants();
    // The next addition starts without a limit again; the toggled radio button also disables the
    // date fields.
    ui->noTimeLimitRbt->setChecked(true);
}

void TtechniciansFrm::RemoveBtnClick() {
    const int row = ui->VisibleObjectsDbg->currentRow();
    if (FCurrent < 0 || row < 0)
        return;
    TTechnician& t = FData.Technicians()[FCurrent];
    if (row >= t.Grants.size())
        return;
    // The Id must be noted before removeAt, or nothing would tell Write which row to delete. A
    // grant not yet stored has no Id and needs no DELETE.
    if (!t.Grants.at(row).Id.isNull())
        t.RemovedGrants << t.Grants.at(row).Id;
    t.Grants.removeAt(row);
    FData.MarkChanged();
    ShowGrants();
}

void TtechniciansFrm::RemoveHiddenBtnClick() {
    // With no current technician the row is -1, for which RemoveExpired does nothing and returns
    // 0.
    FData.RemoveExpired(FCurrent, QDateTime::currentDateTime());
    ShowGrants();
}

// ---------------------------------------------------------------- history

void TtechniciansFrm::ReadHistory() {
    // Emptied before the query, so a failed read leaves no history rather than the previous one.
    FHistory.clear();
    const sql::ResultSet rs = FDb.queryFirst(
        QStringLiteral("SELECT dateModified, [user], forTechnician, action, objectFullID, "
                       "visibleFrom, visibleUntil FROM technicianObject_log ORDER BY id"));
    for (int r = 0; r < rs.rowCount(); ++r)
        FHistory << THistoryRow{rs.value(r, 0).toString(), rs.value(r, 1).toString(),
                                rs.value(r, 2).toString(), rs.value(r, 3).toString(),
                                rs.value(r, 4).toString(), TechnicianDate(rs.value(r, 5)),
                                TechnicianDate(rs.value(r, 6))};
}

void TtechniciansFrm::ShowHistory() {
    // Read again at each opening of the tab. A failure is only logged, and the grid then shows no
    // rows.
    try {
        ReadHistory();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("TtechniciansFrm.History: ") + QString::fromUtf8(e.what()));
    }
    const QDate today = QDate::currentDate();
    // On the first opening the range becomes today, from 00:00:00 to 23:59:59; later the
    // operator's own range stays. The signals are blocked because each setDateTime would otherwise
    // run the filter, the first time with only one end set.
    if (ui->FromFilterDtp->dateTime() == ui->FromFilterDtp->minimumDateTime()) {
        const QSignalBlocker a(ui->FromFilterDtp), b(ui->ToFilterDtp);
        ui->FromFilterDtp->setDateTime(QDateTime(today, QTime(0, 0, 0)));
        ui->ToFilterDtp->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    }
    ApplyHistoryFilter();
}

void TtechniciansFrm::ApplyHistoryFilter() {
    const auto part = [](const QLineEdit* edit) {
        // An empty filter accepts any text. Typed text is escaped, so "?" matches a question mark
        // and does not act as a pattern sign.
        return edit->text().isEmpty() ? QStringLiteral(".*")
                                      : QRegularExpression::escape(edit->text());
    };
    // Anchored at the start only. Receiver "01", no line and object "1A" give "^01-.*-1A", which
    // finds "01-2-1A" as well as "01-2-1AB3".
    const QRegularExpression number(
        QStringLiteral("^") + part(ui->ReceiverFilterEdt) + QStringLiteral("-") +
            part(ui->LineFilterEdt) + QStringLiteral("-") + part(ui->ObjectFilterEdt),
        QRegularExpression::CaseInsensitiveOption);
    const bool noLimit = ui->showNoTimeLimitChk->isChecked();
    const QDateTime from = ui->FromFilterDtp->dateTime();
    const QDateTime to = ui->ToFilterDtp->dateTime();
    // While either field still has its minimum date, the rows are not filtered by time.
    const bool dates = from != ui->FromFilterDtp->minimumDateTime() &&
                       to != ui->ToFilterDtp->minimumDateTime();
    QList<THistoryRow> shown;
    for (const THistoryRow& row : std::as_const(FHistory)) {
        if (!number.match(row.Object).hasMatch())
            continue;
        // With the box ticked only rows without a start date remain. Otherwise the whole period
        // must lie within the range: for 1 May to 31 May, a row from 3 to 10 May stays, while one
        // from 28 May to 4 June, or one lacking either date, is dropped.
        if (noLimit ? row.From.isValid()
                    : dates && (!row.From.isValid() || row.From < from ||
                                !row.Until.isValid() || row.Until > to))
            continue;
        shown << row;
    }
    ui->HistoryDbg->setRowCount(int(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        const THistoryRow& row = shown.at(r);
        const QStringList cells{row.Modified, row.User, row.Technician, row.Action, row.Object,
                                DateOrNoLimit(row.From), DateOrNoLimit(row.Until)};
        for (int c = 0; c < cells.size(); ++c)
            ui->HistoryDbg->setItem(r, c, Cell(cells.at(c)));
    }
}

int TtechniciansFrm::ShownHistoryRows() const {
    return ui->HistoryDbg->rowCount();
}

// ---------------------------------------------------------------- closing

bool TtechniciansFrm::OkBtnClick() {
    // The current record is checked first, so SelectTechnician in the loop below is not held back
    // by it.
    if (!PostTechnician())
        return false;
    // Records that were loaded but not selected have not passed PostTechnician yet. The first that
    // fails is made current, and the second PostTechnician call shows its message and focuses the
    // field.
    for (int r = 0; r < FData.Technicians().size(); ++r)
        if (!FData.Check(r).isEmpty()) {
            SelectTechnician(r);
            PostTechnician();
            return false;
        }
    if (FData.HasChanges()) {
        try {
            // When writing fails the dialog stays open with its data and pending deletions, so OK
            // can be pressed again.
            FData.Write(FDb);
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("TtechniciansFrm.Write: ") + QString::fromUtf8(e.what()));
            ShowMessageBox(FBoxes, QString::fromUtf8(e.what()), Tr(QStringLiteral("error")),
                           miError, this, mbOk);
            return false;
        }
        // Set only after a successful Write; closing with OK without changes leaves it as it was.
        FStored = true;
    }
    accept();
    return true;
}
