/*
 * Collects receiver, line and object id as typed hexadecimal text and accepts them only when all
 * three are filled and no row in objects has the same number. Input handlers keep the text in
 * upper case and the id within its limit while it is typed. OK then checks for empty fields before
 * it asks the database. The getters convert the text to its stored form, and both the duplicate
 * query and the caller use them, so the number checked is the number returned.
 */
#include "NewObjectNrFrm.h"
#include "ui_NewObjectNrFrm.h"

#include "Helpers.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectMainData.h"

#include <QRegularExpressionValidator>

namespace {
// Hexadecimal digits typed in upper case; "?" is a wildcard digit of receiver and line.
void Mask(QLineEdit* edit, const QString& pattern) {
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^") + pattern + u'$'), edit));
    // textEdited fires for typing but not for setText, so the handler does not call itself. The
    // cursor is put back because setText moves it to the end.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (text != text.toUpper()) {
            const int at = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(at);
        }
    });
}
} // namespace

TNewObjectNrFrm::TNewObjectNrFrm(IOperatorMessages* boxes, QWidget* parent, sql::Connection* db)
    : QDialog(parent), ui(new Ui::TNewObjectNrFrm), FDb(db), FBoxes(boxes) {
    ui->setupUi(this);
    Mask(ui->ReceiverNrMed, QStringLiteral("[0-9A-Fa-f?]{0,2}"));
    Mask(ui->LineNrMed, QStringLiteral("[0-9A-Fa-f?]{0,1}"));
    Mask(ui->ObjectIDMed, QStringLiteral("[0-9A-Fa-f]*"));
    // The card's limit: a longer number is refused with the reason, the one typed before kept.
    connect(ui->ObjectIDMed, &QLineEdit::textChanged, this, [this](const QString& text) {
        // textChanged also fires for setText, so an id set from code becomes the fallback too.
        if (ObjectIdFits(text))
            FObjectIdShown = text;
    });
    connect(ui->ObjectIDMed, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (ObjectIdFits(text))
            return;
        ui->ObjectIDMed->setText(FObjectIdShown);
        ShowPlainMessage(FBoxes, ObjectIdLimitMessage());
    });
    connect(ui->OkBtn, &QPushButton::clicked, this, &TNewObjectNrFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TNewObjectNrFrm::~TNewObjectNrFrm() {
    delete ui;
}

void TNewObjectNrFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->ReceiverNrMed->setFocus();
}

QString TNewObjectNrFrm::ReceiverNr() const {
    return QuestionMarksToUnderscores(ui->ReceiverNrMed->text().toUpper());
}

QString TNewObjectNrFrm::LineNr() const {
    return QuestionMarksToUnderscores(ui->LineNrMed->text().toUpper());
}

QString TNewObjectNrFrm::ObjectId() const {
    bool ok = false;
    // "1A" becomes "26". Empty text, or a number too large for 64 bits, gives "0".
    const qint64 id = ui->ObjectIDMed->text().toLongLong(&ok, 16);
    return QString::number(ok ? id : 0);
}

void TNewObjectNrFrm::OkBtnClick() {
    const struct {
        QLineEdit* Edit;
        const char* Key;
    } parts[] = {{ui->ReceiverNrMed, "Įveskite imtuvo numerį"},
                 {ui->LineNrMed, "Įveskite linijos numerį"},
                 {ui->ObjectIDMed, "Įveskite objekto ID"}};
    // Stops at the first empty field, so one message is shown at a time and the focus goes to that
    // field.
    for (const auto& part : parts)
        if (part.Edit->text().isEmpty()) {
            ShowPlainMessage(FBoxes, Tr(QString::fromUtf8(part.Key)));
            part.Edit->setFocus();
            return;
        }
    // Any row with the number counts, a subgroup's as well as a main subgroup's.
    if (FDb &&
        !FDb->queryFirst(QStringLiteral("SELECT id FROM objects WHERE objectid = :objectid AND "
                                        "linenr = :linenr AND receivernr = :receivernr"),
                         {{QStringLiteral("objectid"), ObjectId().toLongLong()},
                          {QStringLiteral("linenr"), LineNr()},
                          {QStringLiteral("receivernr"), ReceiverNr()}},
                         {}, QStringLiteral("MSCheckQuery"))
             .isEmpty()) {
        ShowPlainMessage(FBoxes, Tr(QStringLiteral("Toks objekto numeris jau ivestas")));
        ui->ObjectIDMed->setFocus();
        return;
    }
    accept();
}

bool ShowNewObjectNumberDialog(IDialogRunner<TNewObjectNrFrm>& dialogs, QString& receiverNr,
                               QString& lineNr, QString& objectId, sql::Connection* db,
                               IOperatorMessages* boxes, QWidget* owner) {
    TNewObjectNrFrm dialog(boxes, owner, db);
    TranslateForm(&dialog);
    dialogs.Run(dialog);
    const bool ok = dialog.result() == QDialog::Accepted;
    // On cancel the caller's three strings stay as they were.
    if (ok) {
        receiverNr = dialog.ReceiverNr();
        lineNr = dialog.LineNr();
        objectId = dialog.ObjectId();
    }
    return ok;
}
