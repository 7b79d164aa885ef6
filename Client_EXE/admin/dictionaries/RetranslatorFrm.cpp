/*
 * Edits one row of the retranslators table, whose number is both a field the operator may change
 * and the key the row is found by. FNumber keeps the key as stored, apart from the number in the
 * spin box, and is null for a new entry. Changes pass through MarkChanged, which enables OK. OK
 * saves and accepts; Cancel and reject go through Close, which asks first if something was
 * changed.
 */
#include "RetranslatorFrm.h"
#include "ui_RetranslatorFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"

#include "sql/Connection.h"

#include <QPushButton>
#include <QSpinBox>

TRetranslatorFrm::TRetranslatorFrm(sql::Connection& db, IOperatorMessages* boxes,
                                   QWidget* parent)
    : QDialog(parent), ui(new Ui::RetranslatorFrm), FDb(db), FBoxes(boxes) {
    ui->setupUi(this);
    TranslateForm(this);
    setWindowTitle(Tr(QStringLiteral("Retranslator")));
    connect(ui->OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TRetranslatorFrm::CancelBtnClick);
    connect(ui->NameEdt, &QLineEdit::textChanged, this, &TRetranslatorFrm::MarkChanged);
    connect(ui->NrSpn, &QSpinBox::valueChanged, this, &TRetranslatorFrm::MarkChanged);
}

TRetranslatorFrm::~TRetranslatorFrm() {
    delete ui;
}

void TRetranslatorFrm::Open(const QVariant& number) {
    // The fields raise their change signals while they are filled; this flag makes MarkChanged
    // ignore them.
    FLoading = true;
    FNumber = number;
    QString name;
    int nr = 1;
    if (!number.isNull()) {
        const sql::ResultSet rs = FDb.queryFirst(
            QStringLiteral("SELECT nr, name FROM retranslators WHERE nr = :nr"), {{"nr", number}});
        if (rs.rowCount() > 0) {
            nr = rs.value(0, 0).toInt();
            name = rs.value(0, 1).toString();
        } else {
            // The row no longer exists, so the form starts as a new entry, with an empty name and
            // number 1, and Save will insert.
            FNumber = QVariant();
        }
    }
    ui->NameEdt->setText(name);
    ui->NrSpn->setValue(nr);
    FLoading = false;
    FChanged = false;
    FStored = false;
    ui->OkBtn->setEnabled(false);
}

void TRetranslatorFrm::TypeNumber(const QString& text) {
    bool ok = false;
    // Reads the number as one hexadecimal digit's worth, 0 to 15: "A" gives 10 and "f" gives 15.
    // "1F" is 31 and out of range, so it gives 1, as do empty or unreadable texts.
    const int value = text.trimmed().toInt(&ok, 16);
    ui->NrSpn->setValue(ok && value >= 0 && value <= 15 ? value : 1);
    // Called directly because the spin box sends no signal when the value stays the same.
    MarkChanged();
}

void TRetranslatorFrm::MarkChanged() {
    if (FLoading)
        return;
    FChanged = true;
    ui->OkBtn->setEnabled(true);
}

// Takes the key of a message and translates it here, so callers pass untranslated text.
void TRetranslatorFrm::Tell(const QString& key) {
    ShowMessageBox(FBoxes, Tr(key), Tr(QStringLiteral("error")), miError, this, mbOk);
}

bool TRetranslatorFrm::Save() {
    const QString name = ui->NameEdt->text().trimmed();
    if (name.isEmpty()) {
        Tell(QStringLiteral("Iveskite retransliatoriaus pavadinima"));
        ui->NameEdt->setFocus();
        return false;
    }
    const int nr = ui->NrSpn->value();
    try {
        // An update looks for the old number and sets the new one. Changing 3 to 5 writes nr = 5
        // where nr = 3; searching by the new number would miss the row.
        if (FNumber.isNull())
            FDb.exec(QStringLiteral("INSERT INTO retranslators (nr, name) VALUES (:nr, :name)"),
                     {{"nr", nr}, {"name", name}});
        else
            FDb.exec(QStringLiteral("UPDATE retranslators SET nr = :nr, name = :name "
                                    "WHERE nr = :old"),
                     {{"nr", nr}, {"name", name}, {"old", FNumber}});
    } catch (const std::exception& e) {
        // The number is unique: a second entry with it is refused by the database.
        ProgramLog(QStringLiteral("TRetranslatorFrm.Save: ") + QString::fromUtf8(e.what()));
        // The operator gets this fixed wording; the database's own text goes to the log.
        Tell(QStringLiteral("Toks retransliatoriaus numeris jau ivestas"));
        ui->NrSpn->setFocus();
        return false;
    }
    // The row now stands under the new number, and a later Save has to find it there.
    FNumber = nr;
    FChanged = false;
    FStored = true;
    return true;
}

bool TRetranslatorFrm::OkBtnClick() {
    if (!Save())
        return false;
    accept();
    return true;
}

bool TRetranslatorFrm::MayClose(const QString& question) {
    if (!FChanged)
        return true;
    const int answer = ShowMessageBox(FBoxes, Tr(question), Tr(QStringLiteral("Confirm")),
                                      miConfirm, this, mbYes | mbNo);
    // Yes lets the form close just when Save succeeds; an answer other than Yes or No keeps it
    // open.
    if (answer == mrYes)
        return Save();
    return answer == mrNo;
}

// Cancel and the close box (or Escape) ask in the words each has always had.
void TRetranslatorFrm::CancelBtnClick() {
    Close(QStringLiteral("Ar issaugoti pakeitimus?"));
}

void TRetranslatorFrm::reject() {
    Close(QStringLiteral("Ar išsaugoti pakeitimus?"));
}

void TRetranslatorFrm::Close(const QString& question) {
    // A further close request during the question is dropped, so the question does not appear
    // twice.
    if (FClosing)
        return;
    FClosing = true;
    const bool close = MayClose(question);
    FClosing = false;
    if (!close)
        return;
    // Data saved from the question counts as accepted, as with OK. The base class's reject is
    // called by its full name because this class's own reject leads back to Close.
    if (FStored)
        accept();
    else
        QDialog::reject();
}
