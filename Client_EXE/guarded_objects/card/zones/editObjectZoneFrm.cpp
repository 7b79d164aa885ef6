#include "editObjectZoneFrm.h"
#include "ui_editObjectZoneFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectZonesPart.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TeditObjectZoneFrm::TeditObjectZoneFrm(const TObjectZonesPart& zones, qint64 zoneKey,
                                       IOperatorMessages* boxes, QWidget* parent)
    : QDialog(parent), ui(new Ui::TeditObjectZoneFrm), FZones(zones), FZoneKey(zoneKey),
      FBoxes(boxes) {
    ui->setupUi(this);
    // Up to three hexadecimal digits, shown in upper case as typed.
    QLineEdit* number = ui->zoneNumberEdt;
    number->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9a-fA-F]{0,3}$")), number));
    connect(number, &QLineEdit::textEdited, number, [number](const QString& text) {
        if (text != text.toUpper()) {
            const int at = number->cursorPosition();
            number->setText(text.toUpper());
            number->setCursorPosition(at);
        }
    });
    // Enter in either field clicks OK, the dialog's default button.
    ui->okBtn->setDefault(true);
    connect(ui->okBtn, &QPushButton::clicked, this, &TeditObjectZoneFrm::okBtnClick);
    connect(ui->cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TeditObjectZoneFrm::~TeditObjectZoneFrm() {
    delete ui;
}

void TeditObjectZoneFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui->zoneNumberEdt->setFocus();
}

void TeditObjectZoneFrm::keyPressEvent(QKeyEvent* event) {
    // Esc cancels when it is released (below).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TeditObjectZoneFrm::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        ui->cancelBtn->click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

QString TeditObjectZoneFrm::Number() const {
    return ui->zoneNumberEdt->text().toUpper();
}

QString TeditObjectZoneFrm::Name() const {
    return ui->zoneNameEdt->text();
}

void TeditObjectZoneFrm::SetZone(const QString& number, const QString& name) {
    ui->zoneNumberEdt->setText(number.toUpper());
    ui->zoneNameEdt->setText(name);
}

void TeditObjectZoneFrm::Refuse(const char* key, QWidget* field) {
    ShowMessageBox(FBoxes, Tr(QLatin1String(key)), Tr(QStringLiteral("error")), miError, this,
                   mbOk);
    field->setFocus();
}

void TeditObjectZoneFrm::okBtnClick() {
    setResult(0);
    if (ui->zoneNumberEdt->text().isEmpty())
        return Refuse("objectZNumberEmpty", ui->zoneNumberEdt);
    // The number is stored with its three digits.
    ui->zoneNumberEdt->setText(Number().rightJustified(3, u'0'));
    if (ui->zoneNameEdt->text().trimmed().isEmpty())
        return Refuse("objectZNameEmpty", ui->zoneNameEdt);
    // Against the zones as the card holds them: added, changed and deleted ones not yet
    // applied included, the zone edited itself excluded. Another operator's zones written
    // meanwhile are met when Apply writes these.
    if (FZones.NumberTaken(Number(), FZoneKey))
        return Refuse("objectZNumberDup", ui->zoneNumberEdt);
    if (FZones.NameTaken(Name(), FZoneKey))
        return Refuse("objectZNameDup", ui->zoneNameEdt);
    accept();
}

bool ShowEditObjectZone(IDialogRunner<TeditObjectZoneFrm>& dialogs, QString& number, QString& name,
                        qint64 zoneKey, const TObjectZonesPart& zones, IOperatorMessages* boxes,
                        QWidget* owner) {
    TeditObjectZoneFrm dialog(zones, zoneKey, boxes, owner);
    TranslateForm(&dialog);
    dialog.SetZone(number, name);
    dialogs.Run(dialog);
    const bool ok = dialog.result() == QDialog::Accepted;
    if (ok) {
        number = dialog.Number();
        name = dialog.Name();
    }
    return ok;
}
