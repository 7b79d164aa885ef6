/*
 * Lets the operator choose the sections of the object card report and previews it, and separately
 * prints the card's notes. ShowPrintOptions sets the object and the connection before it loads the
 * choices, because loading, and later storing on OK, both use that connection. OkBtnClick stores
 * the choices, hands the sections to the report module, opens the queries and previews, in that
 * order. The notes take a shorter path: NotesPrintBtnClick asks, PrintNotes supplies the margins
 * and PrintRichEdit prints.
 */
#include "PrintOptionsFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "ReportDataModule.h"
#include "SQLHelpers.h"
#include "Session.h"

#include "report/Output.h"
#include "report/ReportError.h"

#include "ui_PrintOptionsFrm.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPrinter>
#include <QTextEdit>

TPrintOptionsFrm::TPrintOptionsFrm(TSession& session, TReportDataModule& reports, QWidget* parent)
    : QDialog(parent), FSession(session), FReports(reports), ui(new Ui::TPrintOptionsFrm) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The layout holds the dialog at its size hint, so the operator cannot resize it, yet it still
    // grows or shrinks when translated texts change length.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TPrintOptionsFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->CorrespondingPersonsChk, &QCheckBox::toggled, this,
            &TPrintOptionsFrm::CorrespondingPersonsChkClick);
    // The toggled signal comes only with a change, so the keyword box needs its first enabled
    // state set by hand.
    CorrespondingPersonsChkClick();
}

TPrintOptionsFrm::~TPrintOptionsFrm() {
    delete ui;
}

const QList<TPrintOptionsFrm::TOption>& TPrintOptionsFrm::Options() {
    // The first text must be the object name of a check box in the form, since Box looks it up at
    // run time and LoadOptions and StoreOptions use the result directly. The second is the name
    // the choice is stored under, so renaming it loses the choices already kept.
    static const QList<TOption> options = {{"HeaderChk", "POHeader"},
                                           {"TestChk", "POTest"},
                                           {"CorrespondingPersonsChk", "POCorrespondingPersons"},
                                           {"EventsChk", "POEvents"},
                                           {"OpenCloseChk", "POOpenClose"},
                                           {"NotesChk", "POMainNotes"},
                                           {"MoreNotesChk", "POAdditionalNotes"},
                                           {"SchemesChk", "POSchemes"},
                                           {"doNotPrintKeyChk", "POCorPerKeyword"}};
    return options;
}

QCheckBox* TPrintOptionsFrm::Box(const TOption& option) const {
    return findChild<QCheckBox*>(QLatin1String(option.Box));
}

void TPrintOptionsFrm::LoadOptions() {
    for (const TOption& option : Options()) {
        QString text;
        // Without a stored setting the box keeps the state the form gave it. A stored text other
        // than exactly "true" clears it.
        if (GetVariable(QLatin1String(option.Setting), text, false, FSession.UserName(),
                        Connection))
            Box(option)->setChecked(text == QLatin1String("true"));
    }
    CorrespondingPersonsChkClick();
}

void TPrintOptionsFrm::StoreOptions() const {
    // The keyword box is stored by its mark even while it is disabled, so that choice comes back
    // when the contact persons are switched on again.
    for (const TOption& option : Options())
        SetVariable(QLatin1String(option.Setting),
                    Box(option)->isChecked() ? QStringLiteral("true") : QStringLiteral("false"),
                    false, FSession.UserName(), Connection);
}

TObjectCardSections TPrintOptionsFrm::Sections() const {
    TObjectCardSections s;
    s.HeaderVisible = ui->HeaderChk->isChecked();
    s.TestVisible = ui->TestChk->isChecked();
    s.CorrespondingPersonsVisible = ui->CorrespondingPersonsChk->isChecked();
    s.EventsVisible = ui->EventsChk->isChecked();
    s.OpenCloseVisible = ui->OpenCloseChk->isChecked();
    s.Notes1Visible = ui->NotesChk->isChecked();
    s.Notes2Visible = ui->MoreNotesChk->isChecked();
    s.Schemes = ui->SchemesChk->isChecked();
    // The keywords are printed only with the contact persons.
    s.keywordVisible =
        ui->CorrespondingPersonsChk->isChecked() && ui->doNotPrintKeyChk->isChecked();
    return s;
}

void TPrintOptionsFrm::CorrespondingPersonsChkClick() {
    // Disabling leaves the check mark as it is, which is why Sections tests both boxes before it
    // turns the keywords on.
    ui->doNotPrintKeyChk->setEnabled(ui->CorrespondingPersonsChk->isChecked());
}

void TPrintOptionsFrm::OkBtnClick() {
    try {
        // Storing comes first, so the choices are kept even when the queries or the preview fail
        // afterwards. If storing itself fails, no report is opened.
        StoreOptions();
        FReports.SetObjectCardSections(Sections());
        FReports.OpenObjectCardQueries(ObjectId);
        // The main window's activation rests while the preview is open, whatever happens.
        struct Shown {
            // The destructor clears the flag on the normal way out and when PreviewReport throws.
            // It runs before the catch block is entered, so the error message is shown with the
            // flag already off.
            TSession& Session;
            explicit Shown(TSession& session) : Session(session) {
                Session.SetPrintPreviewShown(true);
            }
            ~Shown() { Session.SetPrintPreviewShown(false); }
        } shown(FSession);
        FReports.PreviewReport(TReportDataModule::rkObjectCard, false, this);
    } catch (const std::exception& e) {
        // The dialog stays: the operator may try again or cancel.
        ProgramLog(QStringLiteral("[OBJECTS] [PRINT] The object card report failed: %1")
                       .arg(QString::fromUtf8(e.what())));
        ShowMessageBoxFor(FSession.Boxes(),
                          Tr(QStringLiteral("reportFailed")) + QStringLiteral("\n") +
                              QString::fromUtf8(e.what()),
                          miError, mbOk, this);
        return;
    }
    accept();
}

void TPrintOptionsFrm::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere in the dialog is OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        OkBtnClick();
        return;
    }
    // Other keys keep the behaviour of QDialog, such as Escape rejecting the dialog.
    QDialog::keyPressEvent(event);
}

bool ShowPrintOptions(TSession& session, TReportDataModule& reports, qint64 objectId,
                      QWidget* parent) {
    // The dialog runs its own event loop, in which the parent may be destroyed and take the dialog
    // with it. The QPointer then becomes null, and the test before the delete prevents a second
    // deletion.
    QPointer<TPrintOptionsFrm> dialog = new TPrintOptionsFrm(session, reports, parent);
    dialog->ObjectId = objectId;
    // The operator's choices are kept where the reports read: the main connection.
    dialog->Connection = reports.Connection;
    TranslateForm(dialog);
    bool ok = false;
    try {
        dialog->LoadOptions();
        ok = dialog->exec() == QDialog::Accepted;
    } catch (const std::exception& e) {
        // A failure while loading the choices ends here before the dialog is shown. It is only
        // logged, and the caller gets false, the same as for a cancel.
        ProgramLog(QStringLiteral("[OBJECTS] [PRINT] The print options failed: %1")
                       .arg(QString::fromUtf8(e.what())));
    }
    if (dialog) {
        delete dialog;
    }
    return ok;
}

bool PrintRichEdit(QTextEdit* richEdit, int unitKind, int copies, double left, double right,
                   double top, double bottom, QPrinter* printer, IOperatorMessages* boxes) {
    QPrinter defaultPrinter(QPrinter::HighResolution);
    // A printer given by the caller is used directly, not copied, so its own settings apply.
    // Otherwise the default printer in high resolution is the target.
    QPrinter& target = printer ? *printer : defaultPrinter;
    QMarginsF margins = target.pageLayout().margins(QPageLayout::Millimeter);
    if (unitKind != 0) {
        // Centimetres or inches, in millimetres.
        const double mm = unitKind == 2 ? 10.0 : 25.4;
        // QMarginsF takes left, top, right, bottom, while the parameters come as left, right, top,
        // bottom. With unit kind 2, a left margin of 3.17 becomes 31.7 mm; with kind 1, a margin
        // of 1 becomes 25.4 mm.
        margins = QMarginsF(left * mm, top * mm, right * mm, bottom * mm);
    }
    // Waiting events, such as the repaint after the confirmation closes, are handled before the
    // printing starts on this thread.
    QCoreApplication::processEvents();
    try {
        // Only report::Error is turned into a message and false; an exception of another type
        // passes on to the caller.
        report::printText(*richEdit->document(), target, margins, copies);
    } catch (const report::Error& e) {
        ProgramLog(
            QStringLiteral("[OBJECTS] [PRINT] The notes were not printed: %1").arg(e.message()));
        ShowMessageBoxFor(boxes, Tr(QStringLiteral("notesNotPrinted")), miError, mbOk,
                          richEdit->window());
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

bool PrintNotes(QTextEdit* richEdit, QPrinter* printer, IOperatorMessages* boxes) {
    return PrintRichEdit(richEdit, 2, 1, 3.17, 3.17, 2.54, 2.54, printer, boxes);
}

void NotesPrintBtnClick(QTextEdit* richEdit, QWidget* owner, IOperatorMessages* boxes) {
    // Only a document without content counts as empty; one holding just spaces still leads to the
    // question.
    if (richEdit->document()->isEmpty()) {
        ShowPlainMessage(boxes, Tr(QStringLiteral("Pastabu nera")));
        return;
    }
    if (ShowMessageBox(boxes, Tr(QStringLiteral("Ar tikrai norite spausdinti pastabas ?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, owner, mbYes | mbNo) == mrYes)
        PrintNotes(richEdit, nullptr, boxes);
}
