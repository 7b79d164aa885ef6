/*
 * Fills a frame of labels with the details of one event read from the database. The Captions table
 * ties everything together: it names the labels, the translation keys and the query's columns, so
 * one loop can caption, clear or fill the frame. ShowEvent captions and clears first, then
 * queries, and returns true only when a row was shown. The retranslator appears by name where the
 * join finds one, else by its number.
 */
#include "ShowEventFram.h"

#include "Language.h"
#include "ProgramLog.h"

#include "ui_ShowEventFram.h"

#include "sql/Connection.h"

#include <QLabel>

namespace {
// MSShowEventQuery
const QString ShowEventSql = QStringLiteral(R"sql(SELECT TOP(1)
    REPLACE(dbo.Hex(ev.receivernr) + ' - ' + dbo.Hex(ev.linenr) + ' - ' + dbo.Hex(ev.objectnr) + ' - ' + dbo.Hex(ev.groupnr), '_', '?') AS objectnr,
    ev.ObjectName AS objectname,
    CONVERT(VARCHAR(10), ev.receivedtime, 102) AS receiveddate,
    CONVERT(VARCHAR(8), ev.receivedtime, 108) AS receivedtime,
    ev.clasificator + ' ' + ev.eventcode + ' ' + ev.zonenumber AS eventcode,
    ev.eventname,
    dbo.Hex(ev.receivedlevel) AS receivedlevel,
    dbo.Hex(ev.retranslatorlevel) AS retranslatorlevel,
    CASE WHEN ev.retranslator > 0 THEN ISNULL(rt.name, CAST(ev.retranslator AS VARCHAR(10)))
         ELSE CAST(ev.retranslator AS VARCHAR(10)) END AS retranslator
FROM nedu.dbo.events ev
LEFT JOIN nedu.dbo.retranslators rt ON rt.nr = ev.retranslator
where ev.id = :id)sql");

// First the translation key, which is also the stem of two label names, then the column alias in
// the query. "Date" serves DateLab for the caption and DateTxt for the value of receiveddate.
// Renaming a label or an alias means changing it here too.
const char* const Captions[][2] = {
    {"ObjectID", "objectnr"},         {"ObjectName", "objectname"},
    {"Date", "receiveddate"},         {"Time", "receivedtime"},
    {"EventCode", "eventcode"},       {"Event", "eventname"},
    {"Level", "receivedlevel"},       {"Retranslator", "retranslator"},
    {"RetranslatorLevel", "retranslatorlevel"}};
} // namespace

TShowEventFram::TShowEventFram(QWidget* parent) : QWidget(parent), ui(new Ui::TShowEventFram) {
    ui->setupUi(this);
}

TShowEventFram::~TShowEventFram() {
    delete ui;
}

// An unknown caption gives an empty string, just as a label without text does.
QString TShowEventFram::Value(const QString& caption) const {
    const auto* label = findChild<QLabel*>(caption + QStringLiteral("Txt"));
    return label ? label->text() : QString();
}

void TShowEventFram::Clear() {
    for (const auto& c : Captions)
        if (auto* label = findChild<QLabel*>(QLatin1String(c[0]) + QStringLiteral("Txt")))
            label->clear();
}

bool TShowEventFram::ShowEvent(TShowEventFram* frame, const QString& eventId,
                               sql::Connection* db) {
    if (!frame)
        return false;
    for (const auto& c : Captions)
        if (auto* label = frame->findChild<QLabel*>(QLatin1String(c[0]) + QStringLiteral("Lab")))
            label->setText(Tr(QLatin1String(c[0])));
    // Cleared before the checks and the query, so a failure leaves blank values and not those of
    // the event shown before.
    frame->Clear();
    bool ok = false;
    const qint64 id = eventId.toLongLong(&ok);
    // An id such as "" or "12a" does not parse and ends here without a query, with the captions
    // already translated.
    if (!db || !db->isOpen() || !ok)
        return false;
    try {
        const sql::ResultSet rs = db->queryFirst(ShowEventSql, {{QStringLiteral("id"), id}}, {},
                                                 QStringLiteral("MSShowEventQuery"));
        if (rs.rowCount() == 0)
            return false;
        // TOP(1) allows one row at most, hence row 0. A label the form lacks is passed over.
        for (const auto& c : Captions)
            if (auto* label =
                    frame->findChild<QLabel*>(QLatin1String(c[0]) + QStringLiteral("Txt")))
                label->setText(rs.value(0, QLatin1String(c[1])).toString().trimmed());
        return true;
    } catch (const std::exception& e) {
        // An exception from the database goes to the log and comes back as false, the same result
        // as an event that was not found.
        ProgramLog(QStringLiteral("[Event] Event %1 could not be shown: %2")
                       .arg(id)
                       .arg(QString::fromUtf8(e.what())));
        return false;
    }
}
