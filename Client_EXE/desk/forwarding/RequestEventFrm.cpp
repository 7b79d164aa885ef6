/*
 * Tells the operator who holds an event and lets him ask for it or write a note on it.
 * ShowRequestEvent fills the dialog's public fields, runs it modally and reports whether the
 * request button ended it; sending the request is left to the caller. The fields must be set
 * before exec(), because the note frame takes its connection, event and user from them when it is
 * unfolded.
 */
#include "RequestEventFrm.h"

#include "ConnectionsModule.h"
#include "EventNotes.h"
#include "Language.h"
#include "addNoteFram.h"

#include "ui_RequestEventFrm.h"

#include <QPointer>

#include <algorithm>

TRequestEventFrm::TRequestEventFrm(QWidget* parent)
    : QDialog(parent), ui(new Ui::TRequestEventFrm) {
    ui->setupUi(this);
    // Wide enough for the note frame's lists when it is shown.
    setMinimumWidth(480);
    // Matches the initial Tag of 1, collapsed.
    ui->NoteHostPnl->hide();
    ui->addNoteBtn->setText(Tr(QStringLiteral("addNote")) + QStringLiteral(" >>"));
    connect(ui->addNoteBtn, &QPushButton::clicked, this, &TRequestEventFrm::addNoteBtnClick);
    // Accepted stands for "ask the holder"; okBtn only closes the dialog and so rejects.
    connect(ui->requestEventBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->okBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TRequestEventFrm::~TRequestEventFrm() {
    delete ui;
}

void TRequestEventFrm::SetMessage(const QString& text) {
    ui->messageLab->setText(text);
    adjustSize();
}

QString TRequestEventFrm::Message() const {
    return ui->messageLab->text();
}

void TRequestEventFrm::addNoteBtnClick() {
    // Measured before the layout changes. With the message ending at 100 and a button panel 40
    // high, base is 140: expanded asks for 343 and collapsed for 143, each raised to the layout's
    // own hint if that is larger.
    const int base = ui->messageLab->geometry().bottom() + ui->ButtonsPnl->height();
    if (Tag == 1) {
        // Built anew at each unfolding and deleted at folding, so NoteFrame() is null while
        // collapsed.
        NoteFram = new TaddNoteFram(ui->NoteHostPnl);
        NoteFram->setFixedHeight(NoteFrameHeight);
        bool ok = false;
        NoteFram->EventId = EventId.toLongLong(&ok);
        NoteFram->ObjectId = ObjectId;
        NoteFram->UserName = MyUserName;
        NoteFram->EventsDbPrefix = QStringLiteral("nedu.dbo.");
        NoteFram->Connection = Module ? &Module->MSConnection : nullptr;
        NoteFram->Boxes = Boxes;
        connect(NoteFram, &TaddNoteFram::NoteAdded, this, &TRequestEventFrm::NoteAdded);
        TranslateComponent(NoteFram);
        ui->NoteHostPnl->layout()->addWidget(NoteFram);
        ui->NoteHostPnl->show();
        NoteFram->LoadNotes();
        // No request can be sent while the note frame is open; folding it enables the button
        // again.
        ui->requestEventBtn->setEnabled(false);
        ui->addNoteBtn->setText(Tr(QStringLiteral("addNote")) + QStringLiteral(" <<"));
        Tag = 2;
        // The frame's height under the message, or what the layout needs to show it whole.
        layout()->activate();
        resize(width(), std::max(base + ExpandedExtra, sizeHint().height()));
    } else {
        delete NoteFram;
        NoteFram = nullptr;
        ui->NoteHostPnl->hide();
        ui->requestEventBtn->setEnabled(true);
        ui->addNoteBtn->setText(Tr(QStringLiteral("addNote")) + QStringLiteral(" >>"));
        Tag = 1;
        // Applies the hiding first, or the size hint could still count the note frame.
        layout()->activate();
        resize(width(), std::max(base + CollapsedExtra, minimumSizeHint().height()));
    }
}

void TRequestEventFrm::NoteAdded() {
    // The holder's client lists the note.
    if (Module)
        Module->SendEventNoteAdded(HolderName, EventId);
}

bool ShowRequestEvent(const QString& eventCode, const QString& objectNumber,
                      const QString& holderName, const QString& eventId, const QVariant& objectId,
                      bool singleEvent, const QString& eventsDbPrefix, const QString& myUserName,
                      TConnectionsModule* module, IOperatorMessages* boxes, QWidget* owner) {
    // The owner may be destroyed during exec() and take the dialog with it; the QPointer then
    // turns null and the delete is skipped.
    QPointer<TRequestEventFrm> dialog = new TRequestEventFrm(owner);
    dialog->Module = module;
    dialog->Boxes = boxes;
    dialog->HolderName = holderName;
    dialog->MyUserName = myUserName;
    dialog->EventsDbPrefix = eventsDbPrefix;
    dialog->ObjectId = objectId;
    dialog->EventId = eventId;
    TranslateForm(dialog);
    dialog->SetMessage(
        singleEvent ? FormatText(Tr(QStringLiteral("EventIsLockedBy")), {eventCode, holderName})
                    : FormatText(Tr(QStringLiteral("ObjectsEventsAreLockedBy")),
                                 {objectNumber, holderName}));
    // Placed after SetMessage, whose adjustSize fixes the size this relies on. A 480 by 200 dialog
    // has its rect centre at (239, 99), so a window centred on (800, 450) puts its corner at (561,
    // 351).
    if (owner && owner->window())
        dialog->move(owner->window()->geometry().center() - dialog->rect().center());
    const bool requested = dialog->exec() == QDialog::Accepted;
    if (dialog) {
        delete dialog;
    }
    return requested;
}
