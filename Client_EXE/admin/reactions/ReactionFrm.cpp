/*
 * Runs the dialog that edits one reaction on a working copy, FReaction, and writes it through
 * TReactionsTable. EditReaction comes first: it loads the copy and fills the controls while
 * FLoading holds off change tracking. Most values stay in their controls until Save reads them,
 * but a picked colour goes into the copy at once. OK and a confirmed cancel both go through Save,
 * and the dialog is accepted only when Save returns true.
 */
#include "ReactionFrm.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "Session.h"

#include "ui_ReactionFrm.h"

#include <QColorDialog>
#include <QEvent>

bool TPlatformColorChooser::ChooseColor(QColor& color, QWidget* owner) {
    const QColor chosen = QColorDialog::getColor(color, owner);
    // A cancelled colour dialog returns an invalid QColor; color then keeps what the caller put
    // in.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

TReactionFrm::TReactionFrm(TSession& session, TConnectionsModule* module, IColorChooser& colors,
                           const QString& soundsDir, QWidget* parent)
    : QDialog(parent), ui(new Ui::TReactionFrm), FSession(session), FModule(module),
      FColors(colors), FSoundsDir(soundsDir) {
    ui->setupUi(this);
    ui->TypeCmb->addItems(ReactionTypeNames);
    for (QFrame* swatch : {ui->ColorPnl, ui->BackgroundColorPnl})
        swatch->installEventFilter(this);
    // Connected after the type list is filled, so that filling it does not count as a change.
    connect(ui->NameEdt, &QLineEdit::textChanged, this, &TReactionFrm::Changed);
    connect(ui->PrioritySpn, &QSpinBox::valueChanged, this, &TReactionFrm::Changed);
    connect(ui->SoundCmb, &QComboBox::currentIndexChanged, this, &TReactionFrm::Changed);
    connect(ui->TypeCmb, &QComboBox::currentIndexChanged, this, &TReactionFrm::Changed);
    connect(ui->IsAlarmChk, &QCheckBox::toggled, this, &TReactionFrm::Changed);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TReactionFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TReactionFrm::reject);
}

TReactionFrm::~TReactionFrm() {
    delete ui;
}

bool TReactionFrm::EditReaction(qint64 id) {
    FLoading = true;
    FReaction = TReaction();
    bool found = true;
    if (id != 0) {
        try {
            // Without a module found becomes false, and Read leaves FReaction at its defaults when
            // the row is gone, so in both cases the controls below show a blank reaction with Id
            // 0.
            found = FModule && TReactionsTable(FModule->MSConnection).Read(id, FReaction);
        } catch (const std::exception& e) {
            FLoading = false;
            ShowMessageBox(FSession.Boxes(), QString::fromUtf8(e.what()), QString(), miError, this,
                           mbOk);
            return false;
        }
    }
    ui->NameEdt->setText(FReaction.Name);
    // A stored priority of 250 shows as 100 and 0 shows as 1; FReaction keeps the stored number
    // until a save.
    ui->PrioritySpn->setValue(qBound(1, FReaction.Priority, 100));
    const QStringList sounds = SoundFileNames(FSoundsDir);
    ui->SoundCmb->clear();
    ui->SoundCmb->addItems(sounds);
    // A sound no longer in the folder: the first file stands in for it.
    ui->SoundCmb->setCurrentIndex(sounds.isEmpty() ? -1
                                                   : qMax(0, SoundIndex(sounds, FReaction.Sound)));
    // A stored type outside the list shows as the first entry, and a save then writes index 0 in
    // its place.
    ui->TypeCmb->setCurrentIndex(
        FReaction.Type >= 0 && FReaction.Type < ui->TypeCmb->count() ? FReaction.Type : 0);
    ui->IsAlarmChk->setChecked(
        FReaction.IsAlarm.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0);
    ShowSwatch(ui->ColorPnl, FReaction.Color);
    ShowSwatch(ui->BackgroundColorPnl, FReaction.BackgroundColor);
    FChanged = false;
    FSaved = false;
    FLoading = false;
    if (!found)
        ProgramLog(QStringLiteral("[Reactions] Reaction %1 is gone.").arg(id));
    return found;
}

void TReactionFrm::Changed() {
    if (!FLoading)
        FChanged = true;
}

void TReactionFrm::ShowSwatch(QFrame* swatch, qint64 color) {
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, ColorFromBgr(color));
    swatch->setPalette(palette);
}

void TReactionFrm::ChooseSwatchColor(QFrame* swatch) {
    // A reference into FReaction, so the assignment below changes the working copy, and Save,
    // which starts from that copy, needs no reading of the swatch.
    qint64& stored = swatch == ui->ColorPnl ? FReaction.Color : FReaction.BackgroundColor;
    QColor color = ColorFromBgr(stored);
    if (!FColors.ChooseColor(color, this))
        return;
    stored = BgrFromColor(color);
    ShowSwatch(swatch, stored);
    Changed();
}

// QFrame has no double-click signal, so the swatches' events are watched here. Returning true ends
// the handling of the double click.
bool TReactionFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == ui->ColorPnl || watched == ui->BackgroundColorPnl)) {
        ChooseSwatchColor(static_cast<QFrame*>(watched));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TReactionFrm::Save() {
    IOperatorMessages* boxes = FSession.Boxes();
    const auto refuse = [&](const char* key, QWidget* field) {
        ShowMessageBox(boxes, Tr(QString::fromUtf8(key)), QString(), miWarning, this, mbOk);
        field->setFocus();
        return false;
    };
    if (ui->SoundCmb->currentIndex() < 0)
        return refuse("Pasirinkite garsą", ui->SoundCmb);
    if (ui->TypeCmb->currentIndex() < 0)
        return refuse("Pasirinkite tipą", ui->TypeCmb);
    // A name of blanks only names nothing either.
    if (ui->NameEdt->text().trimmed().isEmpty())
        return refuse("Iveskite pavadinimą", ui->NameEdt);
    // The entries go into a second copy that replaces FReaction only after the write succeeds. It
    // carries over the colours and the Id, which chooses between insert and update.
    TReaction written = FReaction;
    written.Name = ui->NameEdt->text().trimmed();
    written.Priority = ui->PrioritySpn->value();
    written.Sound = ui->SoundCmb->currentText();
    written.Type = ui->TypeCmb->currentIndex();
    written.IsAlarm = ui->IsAlarmChk->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
    try {
        // Thrown inside the try so that a missing module is logged and shown by the same handler
        // as a database error; past the try FModule is therefore not null.
        if (!FModule)
            throw std::runtime_error("No database connection.");
        TReactionsTable(FModule->MSConnection).Save(written);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Reactions] Reaction not saved: ") + text);
        ShowMessageBox(boxes, text, QString(), miError, this, mbOk);
        return false;
    }
    // Takes over the Id that the table set for a new reaction, so saving again updates that row
    // instead of inserting a second one.
    FReaction = written;
    FChanged = false;
    FSaved = true;
    FModule->SendSettingsUpdated(false);
    return true;
}

void TReactionFrm::OkBtnClick() {
    if (Save())
        accept();
}

void TReactionFrm::reject() {
    if (FChanged) {
        const int answer =
            ShowMessageBox(FSession.Boxes(), Tr(QStringLiteral("Ar išsaugoti pakeitimus?")),
                           Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo);
        if (answer == mrYes) {
            // When the save is refused or fails, the dialog stays open with the entries and
            // FChanged intact. Answers other than Yes fall through and drop the changes.
            if (Save())
                accept();
            return;
        }
    }
    FChanged = false;
    QDialog::reject();
}
