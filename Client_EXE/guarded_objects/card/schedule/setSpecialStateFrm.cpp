/*
 * Puts an object into the special guard state for a fixed number of hours by writing two schedule
 * rows at once, one that starts the state and one that ends it. The dialog has a button for each
 * duration; a click asks the operator, takes the database's present time and hands it with the
 * hours to the write. The write runs in a transaction on a cloned connection, and the server gets
 * its notice afterwards. An exception on the way is logged and shown and leaves the dialog open,
 * while success closes it as accepted, which the caller sees as true.
 */
#include "setSpecialStateFrm.h"

#include "GuardStateSchedule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectServer.h"
#include "ObjectTransaction.h"
#include "ProgramLog.h"
#include "Session.h"

#include "sql/Connection.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The name becomes the button's object name and the hours its "tag", from which the caption, the
// question and the write take the duration.
struct TDuration {
    const char* Name;
    int Hours;
};
// Entries from 24 hours up need to be multiples of 24, since the texts show hours / 24 as a whole
// number: 36 would read as 1 day.
const TDuration Durations[] = {
    {"set12hBtn", 12}, {"set1dBtn", 24}, {"set3dBtn", 72}, {"set5dBtn", 120}, {"set7dBtn", 168},
};

// The time `hours` later on the clock the schedule is kept in (no time zone moves it).
QDateTime Later(const QDateTime& from, int hours) {
    // The same clock reading is labelled UTC, which has no daylight saving, so 20:00 plus 12 hours
    // is 08:00 even on a night when the local clock changes.
    const QDateTime plain(from.date(), from.time(), Qt::UTC);
    const QDateTime later = plain.addSecs(qint64(hours) * 3600);
    // Only the date and the time are carried over, so the UTC label does not reach the query.
    return QDateTime(later.date(), later.time());
}

} // namespace

void SetTemporarySpecialState(const TSpecialStateServices& services, qint64 objectId,
                              const QDateTime& now, int hours) {
    if (!services.Db || !services.Db->isOpen())
        throw std::runtime_error("no database connection");
    // A short write of its own, apart from any edit on the main connection.
    sql::Connection own = services.Db->clone();
    const QString userId = services.Operator ? services.Operator->UserId() : QString();
    RunObjectTransaction(
        own, userId,
        {.Component = QStringLiteral("TempSpecialState"),
         .Name = QStringLiteral("TemporarilySetSpecialState"),
         .RollbackFailed = QStringLiteral("[OBJECTS] The special state could not be rolled back: ")},
        [&] {
            // Data 1 starts the state and 0 ends it: 72 hours from 10:00 on the 1st gives rows at
            // 10:00 on the 1st and on the 4th. Schedule rows the object already has are left as
            // they are.
            own.exec(QStringLiteral("INSERT INTO nedu.dbo.[sheduler] ([time], [type], [refid], "
                                    "[data]) VALUES (:timeNow, 3, :objectId, CAST(1 AS "
                                    "VARBINARY(4))), (:timeFuture, 3, :objectId, CAST(0 AS "
                                    "VARBINARY(4)))"),
                     {{QStringLiteral("timeNow"), now},
                      {QStringLiteral("timeFuture"), Later(now, hours)},
                      {QStringLiteral("objectId"), objectId}},
                     {}, QStringLiteral("TempSpecialState"));
        });
    // A missing server is no error: the rows stay written and only the notice is left out.
    if (services.Server)
        services.Server->SendObjectNotice(QStringLiteral("ReloadObjectStatusSchedule_"), objectId);
}

// The services are copied as plain pointers, so the connection, the server and the operator have
// to outlive the dialog.
TsetSpecialStateFrm::TsetSpecialStateFrm(const TSpecialStateServices& services, qint64 objectId,
                                         QWidget* parent)
    : QDialog(parent), FServices(services), FObjectId(objectId) {
    setObjectName(QStringLiteral("setSpecialStateFrm"));
    setWindowTitle(QStringLiteral("setSpecialState"));
    auto* layout = new QVBoxLayout(this);
    FDetail = new QLabel(this);
    FDetail->setObjectName(QStringLiteral("setSpecialStateDetailLab"));
    FDetail->setProperty("noLang", true);
    FDetail->setWordWrap(true);
    layout->addWidget(FDetail);
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("NoLangSpecialStateButtonsPnl"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 6, 0, 0);
    for (const TDuration& duration : Durations) {
        auto* button = new QPushButton(buttons);
        button->setObjectName(QLatin1String(duration.Name));
        button->setProperty("tag", duration.Hours);
        // Push buttons in a QDialog are auto-default, so Enter would press a focused duration;
        // switched off, Enter goes to Cancel, the default button.
        button->setAutoDefault(false);
        FDurations << button;
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, button] { DurationClick(button); });
    }
    row->addStretch(1);
    FCancel = new QPushButton(buttons);
    FCancel->setObjectName(QStringLiteral("cancelBtn"));
    FCancel->setDefault(true);
    row->addWidget(FCancel);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The buttons name their durations in the operator's language.
    for (QPushButton* button : std::as_const(FDurations)) {
        const int hours = button->property("tag").toInt();
        // Integer division picks the unit: 12 / 24 is 0, so the caption counts 12 hours, while 72
        // / 24 gives 3 days.
        button->setText(hours / 24 > 0
                            ? QString::number(hours / 24) + u' ' + Tr(QStringLiteral("days"))
                            : QString::number(hours) + u' ' + Tr(QStringLiteral("hours")));
    }
    FCancel->setText(Tr(QStringLiteral("Cancel")));
    // The translated text holds a line break as a backslash and an n, turned into a real one here.
    FDetail->setText(Tr(QStringLiteral("setSpecialStateDetail")).replace(QStringLiteral("\\n"),
                                                                         QStringLiteral("\n")));
    TranslateForm(this);
}

// The argument is in hours for the day buttons too: 72 finds the one for 3 days. Null for a
// duration the table lacks.
QPushButton* TsetSpecialStateFrm::Button(int hours) const {
    for (QPushButton* button : FDurations)
        if (button->property("tag").toInt() == hours)
            return button;
    return nullptr;
}

QString TsetSpecialStateFrm::Question(int hours) {
    const bool days = hours / 24 > 0;
    QString text = Tr(QStringLiteral("setSpecialTempQuestion"));
    // The marks are replaced as plain text, not by a formatting function, so a translation may put
    // %d and %s in either order or leave one out.
    text.replace(QStringLiteral("%d"), QString::number(days ? hours / 24 : hours));
    text.replace(QStringLiteral("%s"), Tr(days ? QStringLiteral("days") : QStringLiteral("hours")));
    return text;
}

void TsetSpecialStateFrm::DurationClick(QPushButton* button) {
    const int hours = button->property("tag").toInt();
    IOperatorMessages* boxes = FServices.Operator ? FServices.Operator->Boxes() : nullptr;
    // No keeps the dialog open for another choice.
    if (ShowMessageBox(boxes, Question(hours), Tr(QStringLiteral("Confirm")), miConfirm, this,
                       mbYes | mbNo) != mrYes)
        return;
    // The present time is read after the confirmation, so a question left open does not age the
    // start, and inside the try, so an exception while reading it ends in the same message.
    try {
        SetTemporarySpecialState(FServices, FObjectId, DatabaseNow(FServices.Db), hours);
    } catch (const std::exception& e) {
        // Nothing was written and nothing sent; the operator may try again or cancel.
        ProgramLog(QStringLiteral("[OBJECTS] The special state of object %1 could not be set: %2")
                       .arg(FObjectId)
                       .arg(QString::fromUtf8(e.what())));
        ShowPlainMessage(boxes, Tr(QStringLiteral("SpecialStateNotSet")) + QStringLiteral("\n") +
                                    QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

bool ShowSetSpecialState(IDialogRunner<TsetSpecialStateFrm>& runner,
                         const TSpecialStateServices& services, qint64 objectId, QWidget* owner) {
    TsetSpecialStateFrm dialog(services, objectId, owner);
    runner.Run(dialog);
    // The outcome is read from the dialog, not from what Run returns; a dialog that was never
    // accepted holds Rejected.
    return dialog.result() == QDialog::Accepted;
}
