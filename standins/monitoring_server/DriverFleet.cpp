/*
 * Plays patrol drivers for the clients of the monitoring server. handle() splits a command line at
 * its first underscore and passes the fields to the method for that key, which checks them and
 * sends bad ones to refuse(). Answers go out through the reply callback or as broadcasts, some
 * after a delay. Delayed steps look the driver up again by id, since he may have changed
 * meanwhile. addEntry() both broadcasts a log line and stores it under its event, where history()
 * finds it.
 */
#include "DriverFleet.h"

#include "MonitoringServer.h"
#include "StationLink.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace monitoring_server {

namespace {

// A text field as the clients read it: without line breaks, and quoted (quotes doubled) when
// it is empty or holds what would end an unquoted field.
QString quoted(QString text) {
    text.remove(u'\r');
    text.remove(u'\n');
    // A space also calls for quotes, so Ekipažas 11 goes out as "Ekipažas 11", while a plain
    // number goes out bare. A text like a"b becomes "a""b".
    bool plain = !text.isEmpty();
    for (const QChar c : std::as_const(text))
        plain = plain && c.unicode() > ' ' && c != u'_' && c != u'"';
    return plain ? text : u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The value is set even when the result is false, for example to 0 for text that is no number, so
// callers must check the result first. Event ids are read with a minimum of 1 because 0 marks a
// driver without an event.
bool number(const QString& text, qint64* value = nullptr, qint64 minimum = 0) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (value)
        *value = v;
    return ok && v >= minimum;
}

// Log entry kinds the simulated terminals report.
enum EntryKind {
    // These numbers are sent as the third field of a DriverAction line, so changing one changes
    // what the clients receive.
    SentMessage = 2,
    MessageState = 9,
    NameSet = 12,
    DestinationSent = 20,
    DestinationDeleted = 23,
    Navigating = 29,
    DriverResponded = 36,
};

} // namespace

DriverFleet::DriverFleet(StationLink* station, QObject* parent)
    : QObject(parent), m_station(station), m_drivers(demoDrivers()) {}

QList<SimulatedDriver> DriverFleet::demoDrivers() {
    // Two that take any event, one whose crew refuses, one whose terminal is off.
    return {
        {QStringLiteral("356938035643809"), QStringLiteral("Ekipažas 11"),
         QStringLiteral("+37060000011"), DriverAnswer::Accepts, 54.6872, 25.2797},
        {QStringLiteral("356938035643810"), QStringLiteral("Ekipažas 12"),
         QStringLiteral("+37060000012"), DriverAnswer::Accepts, 54.7010, 25.2630},
        {QStringLiteral("356938035643821"), QStringLiteral("Ekipažas 21"),
         QStringLiteral("+37060000021"), DriverAnswer::Refuses, 54.8985, 23.9036},
        {QStringLiteral("356938035643831"), QStringLiteral("Ekipažas 31"), QString(),
         DriverAnswer::Silent, 55.7033, 21.1443},
    };
}

void DriverFleet::loadDrivers() {
    QList<StationLink::Terminal> terminals;
    try {
        // A missing station, one without terminals and a failed read all leave this list empty,
        // and the demo drivers then take over.
        terminals = m_station ? m_station->patrolTerminals() : terminals;
    } catch (const std::exception& e) {
        emit notice(QStringLiteral("the station's patrol terminals could not be read: ") +
                    QString::fromLocal8Bit(e.what()));
    }
    if (terminals.isEmpty()) {
        m_drivers = demoDrivers();
        return;
    }
    // The station's own terminals all answer; they stand near the demo's first city.
    m_drivers.clear();
    // Spreads the drivers out by 0.01 degrees each: the third one (n = 2) stands at 54.70, 25.30.
    int n = 0;
    for (const StationLink::Terminal& t : terminals) {
        m_drivers << SimulatedDriver{
            t.imei, t.name, t.phone, DriverAnswer::Accepts, 54.68 + 0.01 * n, 25.28 + 0.01 * n};
        ++n;
    }
}

// Each driver takes five fields: id, name, event id (0 when free) and the names of both states,
// from which the client can choose by the event id.
QString DriverFleet::listLine() const {
    QStringList fields;
    for (const SimulatedDriver& d : m_drivers)
        fields << quoted(d.id) << quoted(d.name) << QString::number(d.eventId) << quoted(FreeState)
               << quoted(BusyState);
    return fields.isEmpty() ? QStringLiteral("RefreshDriverList")
                            : QStringLiteral("RefreshDriverList_") + fields.join(u'_');
}

// Empties the records of what clients sent. The event logs in m_logs stay, so history() still
// answers afterwards.
void DriverFleet::clearLog() {
    m_messages.clear();
    m_calls.clear();
    m_coordinateRequests.clear();
    m_malformed.clear();
}

// Seconds since 30 December 1899 in local time: one minute past midnight on 1 January 1900 is 2 *
// 86400 + 60 = 172860. Days and time of day are counted apart, so a change to summer time does not
// shift the result.
qint64 DriverFleet::entryTime() {
    const QDateTime now = QDateTime::currentDateTime();
    return QDate(1899, 12, 30).daysTo(now.date()) * 86400 +
           now.time().msecsSinceStartOfDay() / 1000;
}

// The pointer leads into m_drivers and is stale once loadDrivers() has rebuilt the list, so it
// must not be kept for a later step.
SimulatedDriver* DriverFleet::find(const QString& id) {
    for (SimulatedDriver& d : m_drivers)
        if (!id.isEmpty() && d.id == id)
            return &d;
    return nullptr;
}

// Even with a delay of 0 the step runs from the event loop, after the current command has been
// handled. Passing this as context drops the step if the fleet is destroyed first.
void DriverFleet::later(int delayMs, std::function<void()> what) {
    QTimer::singleShot(qMax(0, delayMs), this, std::move(what));
}

// The client gets no answer, and handle() still returns true, because the command was known even
// though its fields were wrong.
void DriverFleet::refuse(const QString& line, const QString& why) {
    m_malformed << line;
    emit notice(QStringLiteral("A driver command that is not well formed (%1) was not carried "
                               "out: %2")
                    .arg(why, line));
}

void DriverFleet::addEntry(qint64 eventId, int type, const QString& text2,
                           const QStringList& params) {
    QStringList fields{QString::number(eventId), QString::number(entryTime()),
                       QString::number(type), quoted(QString()), quoted(text2)};
    for (const QString& p : params)
        fields << quoted(p);
    const QString line = QStringLiteral("DriverAction_") + fields.join(u'_');
    m_logs[eventId] << line;
    emit broadcast(line);
}

bool DriverFleet::handle(const QString& line, const std::function<void(const QString&)>& reply) {
    // Tested before the split, since this command has no underscore and would be returned as
    // unknown below.
    if (line == QLatin1String("RefreshDriverList")) {
        reply(listLine());
        return true;
    }
    const qsizetype us = line.indexOf(u'_');
    if (us < 0)
        return false;
    const QString key = line.left(us + 1);
    const QStringList f = Server::splitFields(line.mid(us + 1));
    if (key == QLatin1String("AcquireDriver_"))
        acquire(line, f);
    else if (key == QLatin1String("ReleaseDriver_"))
        release(line, f);
    else if (key == QLatin1String("SendDriverMsg_"))
        message(line, f);
    else if (key == QLatin1String("ChangeDriverName_"))
        rename(line, f);
    else if (key == QLatin1String("SetObjectCoords_"))
        coordinates(line, f);
    else if (key == QLatin1String("CallDriver_"))
        call(line, f, reply);
    else if (key == QLatin1String("DriverHistoryReq_"))
        history(line, f, reply);
    else
        return false;
    return true;
}

// User id, user name, object number, event id, driver id, title, object id, and latitude and
// longitude only together.
void DriverFleet::acquire(const QString& line, const QStringList& f) {
    qint64 eventId = 0;
    // The count is tested first, so the indexes after it are within the list.
    if ((f.size() != 7 && f.size() != 9) || !number(f[0]) || !number(f[3], &eventId, 1) ||
        !number(f[6])) {
        refuse(line, QStringLiteral("fields"));
        return;
    }
    const QString userId = f[0].trimmed();
    const QString driverId = f[4];
    const QString title = f[5];
    const SimulatedDriver* d = find(driverId);
    const QString no = QStringLiteral("DriverNotAcquired_") + userId;
    // A driver already on this same event may be acquired again; only another event makes him
    // busy. The refusal is broadcast and carries the user id, which tells clients whose request it
    // answers.
    if (!d || (d->eventId != 0 && d->eventId != eventId)) {
        later(answerDelayMs, [this, no] { emit broadcast(no); });
        return;
    }
    switch (d->answer) {
    case DriverAnswer::Silent:
        emit notice(QStringLiteral("the terminal of %1 does not answer").arg(d->name));
        return;
    case DriverAnswer::Refuses:
        later(answerDelayMs, [this, no] { emit broadcast(no); });
        return;
    case DriverAnswer::Accepts:
        break;
    }
    later(answerDelayMs, [this, driverId, userId, eventId, title, no] {
        SimulatedDriver* driver = find(driverId);
        // Taken by someone else meanwhile.
        if (!driver || (driver->eventId != 0 && driver->eventId != eventId)) {
            emit broadcast(no);
            return;
        }
        driver->eventId = eventId;
        driver->holder = userId;
        driver->destination = title;
        emit broadcast(QStringLiteral("DriverAcquired_%1_%2").arg(userId, quoted(driverId)));
        addEntry(eventId, DestinationSent, title);
        emit broadcast(listLine());
        // The driver sets off one delay later, and only if he is still on this event: a release in
        // between cancels the entry.
        later(answerDelayMs, [this, driverId, eventId] {
            const SimulatedDriver* on = find(driverId);
            if (on && on->eventId == eventId)
                addEntry(eventId, Navigating, on->destination);
        });
    });
}

void DriverFleet::release(const QString& line, const QStringList& f) {
    qint64 eventId = 0;
    if (f.size() != 1 || !number(f[0], &eventId, 1)) {
        refuse(line, QStringLiteral("event id"));
        return;
    }
    // More than one driver can be on an event, so the loop goes on after the first match.
    for (SimulatedDriver& d : m_drivers) {
        if (d.eventId != eventId)
            continue;
        // Logged before the destination is cleared, because the entry carries its text.
        addEntry(eventId, DestinationDeleted, d.destination);
        d.eventId = 0;
        d.holder.clear();
        d.destination.clear();
        emit broadcast(QStringLiteral("DriverReleased_") + quoted(d.id));
    }
    emit broadcast(listLine());
}

// User id, user name, driver id, one chunk, mode, then the chosen answers' ids.
void DriverFleet::message(const QString& line, const QStringList& f) {
    qint64 mode = 0;
    bool ok = f.size() >= 5 && number(f[0]) && number(f[4], &mode) && mode <= 3 && find(f[2]);
    for (int i = 5; ok && i < f.size(); ++i)
        ok = number(f[i], nullptr, 1);
    if (!ok) {
        refuse(line, QStringLiteral("fields"));
        return;
    }
    // Chunks are collected per user and driver, so two users writing to the same driver do not mix
    // their texts.
    const QString key = f[0].trimmed() + u'/' + f[2];
    Pending& pending = m_pending[key];
    pending.message.driverId = f[2];
    pending.message.userId = f[0].trimmed();
    // The text grows with each chunk, while the mode and answer ids are taken from the latest one.
    pending.message.text += f[3];
    pending.message.mode = int(mode);
    pending.message.responseIds = f.mid(5);
    // A full chunk with no answers asked for may be continued.
    if (mode > 0 || f[3].size() < ChunkLength) {
        deliver(key);
        return;
    }
    // Each full chunk starts the wait anew. A message that fills its last chunk exactly has no
    // shorter one to end it, so the timer delivers it.
    if (!pending.timer) {
        pending.timer = new QTimer(this);
        pending.timer->setSingleShot(true);
        connect(pending.timer, &QTimer::timeout, this, [this, key] { deliver(key); });
    }
    pending.timer->start(chunkWaitMs);
}

void DriverFleet::deliver(const QString& key) {
    // Taken out of the map at once, so that the next chunk from this user starts a new message.
    Pending pending = m_pending.take(key);
    // deliver() may be running from this timer's own timeout signal, so the timer must not be
    // deleted on the spot.
    if (pending.timer)
        pending.timer->deleteLater();
    const DriverMessage m = pending.message;
    m_messages << m;
    const SimulatedDriver* d = find(m.driverId);
    if (!d || d->eventId == 0)
        return; // his log belongs to an event
    // Kept by value: the delayed entries below go to the log of this event even if the driver has
    // been released by then.
    const qint64 eventId = d->eventId;
    addEntry(eventId, SentMessage, m.text);
    QString answer;
    if (m.mode == 1)
        answer = QStringLiteral("Ok");
    else if (m.mode == 2)
        answer = QStringLiteral("Yes");
    else if (m.mode == 3 && !m.responseIds.isEmpty())
        answer =
            m_station ? m_station->customResponse(m.responseIds.first().toLongLong()) : QString();
    // Mode 3 answers with the text of the first chosen id. For ids 5 and 8 that is the text of 5,
    // or just "5" when the station has none. Mode 0 gets no answer, only the Read entry.
    if (m.mode == 3 && answer.isEmpty() && !m.responseIds.isEmpty())
        answer = m.responseIds.first();
    later(answerDelayMs, [this, eventId, m, answer] {
        addEntry(eventId, MessageState, m.text, {QStringLiteral("Read")});
        if (!answer.isEmpty())
            addEntry(eventId, DriverResponded, answer, {m.text});
    });
}

void DriverFleet::rename(const QString& line, const QStringList& f) {
    if (f.size() != 4 || !number(f[0]) || !find(f[2]) || f[3].trimmed().isEmpty()) {
        refuse(line, QStringLiteral("fields"));
        return;
    }
    SimulatedDriver* d = find(f[2]);
    d->name = f[3];
    // A log line needs an event to belong to, so renaming a free driver shows only in the list
    // sent below.
    if (d->eventId != 0)
        addEntry(d->eventId, NameSet, d->name);
    emit broadcast(listLine());
}

// The driver's position becomes the coordinates of the event's object.
void DriverFleet::coordinates(const QString& line, const QStringList& f) {
    qint64 eventId = 0;
    if (f.size() != 1 || !number(f[0], &eventId, 1)) {
        refuse(line, QStringLiteral("event id"));
        return;
    }
    // Recorded before the driver is looked up, so requests that store nothing are kept too.
    m_coordinateRequests << eventId;
    // If several drivers are on the event, the last one in the list gives the position.
    const SimulatedDriver* d = nullptr;
    for (const SimulatedDriver& driver : std::as_const(m_drivers))
        if (driver.eventId == eventId)
            d = &driver;
    if (!d) {
        emit notice(QStringLiteral("no driver is on event %1: no coordinates stored").arg(eventId));
        return;
    }
    QString error;
    if (m_station && m_station->isOpen() &&
        !m_station->setObjectCoordinates(eventId, d->latitude, d->longitude, &error))
        emit notice(
            QStringLiteral("coordinates of event %1 not stored: %2").arg(eventId).arg(error));
}

// Agent number, event id, user id.
void DriverFleet::call(const QString& line, const QStringList& f,
                       const std::function<void(const QString&)>& reply) {
    if (f.size() != 3 || !number(f[0]) || !number(f[1], nullptr, 1) || !number(f[2])) {
        refuse(line, QStringLiteral("fields"));
        return;
    }
    m_calls << line;
    emit notice(QStringLiteral("Recorded (a stand-in places no call): ") + line);
    // The third field, the user id, goes back in the answer so that the client can match it to its
    // request.
    reply(QStringLiteral("CallerCallback_%1_ok_").arg(f[2].trimmed()));
}

void DriverFleet::history(const QString& line, const QStringList& f,
                          const std::function<void(const QString&)>& reply) {
    qint64 eventId = 0;
    if (f.size() != 1 || !number(f[0], &eventId, 1)) {
        refuse(line, QStringLiteral("event id"));
        return;
    }
    // Replays the stored lines in the order they were logged. An event without a log gets no reply
    // at all.
    for (const QString& entry : m_logs.value(eventId))
        reply(entry);
}

} // namespace monitoring_server
