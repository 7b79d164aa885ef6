/*
 * Fills a report::Report with repeatable sample sources: the generated values come from the row
 * index and the rest are constants, with no clock or random numbers, so equal arguments give equal
 * data. Three add functions each build their rows in memory and register them by name, together
 * with a dictionary source that turns label keys into English text. The object list and the event
 * report pack a whole row into one padded string, whose columns line up with a header built from
 * the same widths; the object card hands over separate columns. The helpers share only constant
 * tables, so the result lives entirely in the report passed in.
 */
#pragma once

// Rows shaped as the program feeds the three delivered templates: the object list, the event
// report with notes, the object card. For the benchmark, the template checks and the sample
// pages.
#include "report/DataSource.h"
#include "report/Report.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPainter>

namespace samples {

// The table is built on the first call and kept for later ones. A key that is not listed comes
// back unchanged, so a missing label shows up as its own key: "Dictionary" has no entry and stays
// "Dictionary". Lookup is case-sensitive, which is why "Name" and "name" both have entries, and
// similar keys can differ: "Object" gives "Object No." while "ObjectName" gives "Object".
inline QString translate(const QString& key) {
    static const QHash<QString, QString> texts{
        {QStringLiteral("ObjectsList"), QStringLiteral("Objects list")},
        {QStringLiteral("Events report"), QStringLiteral("Events report")},
        {QStringLiteral("DateFromTo"), QStringLiteral("Period")},
        {QStringLiteral("ObjectID"), QStringLiteral("Object No.")},
        {QStringLiteral("ObjectName"), QStringLiteral("Object")},
        {QStringLiteral("address"), QStringLiteral("Address")},
        {QStringLiteral("city"), QStringLiteral("City")},
        {QStringLiteral("Subgroups"), QStringLiteral("Subgroups")},
        {QStringLiteral("ShowRepeated"), QStringLiteral("Repeated events")},
        {QStringLiteral("Included events"), QStringLiteral("Included events")},
        {QStringLiteral("Excluded events"), QStringLiteral("Excluded events")},
        {QStringLiteral("Object card"), QStringLiteral("Object card")},
        {QStringLiteral("General information"), QStringLiteral("General information")},
        {QStringLiteral("Object"), QStringLiteral("Object No.")},
        {QStringLiteral("Name"), QStringLiteral("Name")},
        {QStringLiteral("phone"), QStringLiteral("Phone")},
        {QStringLiteral("phone2"), QStringLiteral("Phone 2")},
        {QStringLiteral("contract"), QStringLiteral("Contract")},
        {QStringLiteral("contract2"), QStringLiteral("Contract 2")},
        {QStringLiteral("Object state"), QStringLiteral("State")},
        {QStringLiteral("Destination"), QStringLiteral("Destination")},
        {QStringLiteral("EventExample"), QStringLiteral("Event template")},
        {QStringLiteral("GroupName"), QStringLiteral("Event pairs")},
        {QStringLiteral("Installed"), QStringLiteral("Installed")},
        {QStringLiteral("Installer"), QStringLiteral("Installer")},
        {QStringLiteral("Installer phone"), QStringLiteral("Installer phone")},
        {QStringLiteral("Contact"), QStringLiteral("Contact")},
        {QStringLiteral("Test"), QStringLiteral("Test")},
        {QStringLiteral("SinchroTest"), QStringLiteral("Periodic test")},
        {QStringLiteral("SinchroTestTime"), QStringLiteral("First test")},
        {QStringLiteral("SinchroTestTimesPerDay"), QStringLiteral("Times a day")},
        {QStringLiteral("SinchroTestTolerance"), QStringLiteral("Tolerance, min")},
        {QStringLiteral("ASinchroTest"), QStringLiteral("Test by any event")},
        {QStringLiteral("ASinchroTestDays"), QStringLiteral("Every, days")},
        {QStringLiteral("ASinchroTestTime"), QStringLiteral("At")},
        {QStringLiteral("ASinchroTestOtherEvents"), QStringLiteral("Other events count")},
        {QStringLiteral("Contact persons"), QStringLiteral("Contact persons")},
        {QStringLiteral("Nr"), QStringLiteral("No.")},
        {QStringLiteral("key"), QStringLiteral("Keyword")},
        {QStringLiteral("Events"), QStringLiteral("Events")},
        {QStringLiteral("eventcode"), QStringLiteral("Code")},
        {QStringLiteral("Reaction"), QStringLiteral("Reaction")},
        {QStringLiteral("Window"), QStringLiteral("Window")},
        {QStringLiteral("Sound"), QStringLiteral("Sound")},
        {QStringLiteral("Open/close control"), QStringLiteral("Open/close control")},
        {QStringLiteral("ObjectOpenCloseSeekType"), QStringLiteral("Control")},
        {QStringLiteral("ObjectSeekedBySchedual"), QStringLiteral("By schedule")},
        {QStringLiteral("notes"), QStringLiteral("Notes")},
        {QStringLiteral("More notes"), QStringLiteral("More notes")},
        {QStringLiteral("Schemes"), QStringLiteral("Schemes")},
        {QStringLiteral("receiveddaterpt"), QStringLiteral("Date")},
        {QStringLiteral("receivedtimerpt"), QStringLiteral("Time")},
        {QStringLiteral("objectnrrpt"), QStringLiteral("Object No.")},
        {QStringLiteral("objectnamerpt"), QStringLiteral("Object")},
        {QStringLiteral("eventcoderpt"), QStringLiteral("Code")},
        {QStringLiteral("eventnamerpt"), QStringLiteral("Event")},
        {QStringLiteral("objectnr"), QStringLiteral("Object No.")},
        {QStringLiteral("name"), QStringLiteral("Name")},
        {QStringLiteral("All"), QStringLiteral("All")},
        {QStringLiteral("Main"), QStringLiteral("Main")},
    };
    return texts.value(key, key);
}

// Returns exactly width characters: longer text is cut, shorter text is filled with blanks on the
// right. leftJustified() alone would let a long value through and push the columns after it out of
// line. For example, "Kaunas" at width 11 gets five blanks. The columns line up on paper only in a
// fixed-width font.
inline QString pad(const QString& text, int width) {
    return text.left(width).leftJustified(width);
}

// The callers index this list with a remainder of its size, so names can be added or removed
// freely, but it must not become empty.
inline const QStringList& objectNames() {
    static const QStringList names{
        QStringLiteral("UAB Ąžuolynas, sandėlis"), QStringLiteral("Parduotuvė \"Vakaras\""),
        QStringLiteral("Kavinė Senamiestis"),      QStringLiteral("Vaistinė Nr. 14"),
        QStringLiteral("Jonaitis Petras, namas"),  QStringLiteral("Degalinė Kalvarijų g."),
        QStringLiteral("Mokykla \"Šaltinis\""),    QStringLiteral("Banko skyrius Žirmūnai"),
        QStringLiteral("Autoservisas Ratas"),      QStringLiteral("Butas, Antakalnio g. 40-12")};
    return names;
}

// Gives a number of 12 characters that is different for different i, because the hexadecimal part
// grows by 7 each time. For i = 5 the parts are 1 + 5 % 3 = 3, 1 + 5 % 4 = 2 and 26 + 35 = 61,
// which is 3D in hexadecimal, so the result is "03-2-003D-00". toUpper() is there for the
// hexadecimal letters, which arg() writes in lower case. The four-digit part is enough up to i =
// 9358; after that the number gets longer.
inline QString objectNumber(int i) {
    return QStringLiteral("%1-%2-%3-00")
        .arg(1 + i % 3, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 4)
        .arg(0x1A + i * 7, 4, 16, QLatin1Char('0'))
        .toUpper();
}

// The three add functions take their dictionary from here, so a label added to translate() reaches
// all of the sample reports at once.
inline std::shared_ptr<report::CallbackSource> dictionary() {
    return report::makeDictionarySource({}, translate, 10);
}

// ---- object list --------------------------------------------------------------------------
inline void addObjectList(report::Report& r, int rows) {
    // Streets and cities are picked by remainders of their own list sizes, 5 and 4, so a pair of
    // street and city comes back only after 20 rows, which keeps neighbouring rows from looking
    // alike.
    static const QStringList streets{QStringLiteral("Gedimino pr."), QStringLiteral("Laisvės al."),
                                     QStringLiteral("Vilniaus g."), QStringLiteral("Savanorių pr."),
                                     QStringLiteral("Taikos pr.")};
    static const QStringList cities{QStringLiteral("Vilnius"), QStringLiteral("Kaunas"),
                                    QStringLiteral("Klaipėda"), QStringLiteral("Šiauliai")};
    // The widths add up to 95 characters a line. Both the data lines and the header are made from
    // this list, so a change of width or order here keeps the two in step, but the values built in
    // the loop must be put in the same order by hand.
    const QList<std::pair<QString, int>> fields{{QStringLiteral("objectnr"), 14},
                                                {QStringLiteral("name"), 30},
                                                {QStringLiteral("address"), 26},
                                                {QStringLiteral("city"), 11},
                                                {QStringLiteral("phone"), 14}};
    QList<QVariantList> data;
    for (int i = 0; i < rows; ++i) {
        // The remainder binds tighter than the sum. A house number is 3 plus 0 to 89: i = 20 gives
        // 140 % 90 = 50 and so 53. The phone part stays between 1000000 and 9999998, always seven
        // digits, so a phone has 12 characters and fits its column of 14. The product i * 7919
        // fits an int up to i = 271,181.
        const QStringList values{
            objectNumber(i), objectNames()[i % objectNames().size()],
            QStringLiteral("%1 %2").arg(streets[i % streets.size()]).arg(3 + i * 7 % 90),
            cities[i % cities.size()], QStringLiteral("+3706%1").arg(1000000 + i * 7919 % 8999999)};
        QString line;
        for (int f = 0; f < fields.size(); ++f)
            line += pad(values[f], fields[f].second);
        // The id is given before sorting, so it tells the order of creation and not the place in
        // the finished list.
        data.append({i + 1, line});
    }
    // The line starts with the object number, so comparing whole lines sorts by that number. With
    // four rows the numbers start 01-1, 02-2, 03-3 and 01-4, and the ids come out as 1, 4, 2, 3.
    std::sort(data.begin(), data.end(), [](const QVariantList& a, const QVariantList& b) {
        return a[1].toString() < b[1].toString();
    });
    // The labels go through the same pad() and widths as the data, which puts each label above its
    // column. A label longer than its column would be cut, not wrapped.
    QString header;
    for (const auto& [key, width] : fields)
        header += pad(translate(key), width);
    r.sources().add(QStringLiteral("ObjectListReportDBPipeline"),
                    std::make_shared<report::TableSource>(
                        QStringList{QStringLiteral("id"), QStringLiteral("data")}, data));
    // The header is captured by value, so the callback does not depend on a local variable of this
    // function. It ignores the row and field it is asked for, as the header line is its only
    // field.
    r.sources().add(QStringLiteral("ObjectListReportJITPipeline1"),
                    std::make_shared<report::CallbackSource>(
                        QStringList{QStringLiteral("HeaderLine")}, 1,
                        [header](int, const QString&) { return QVariant(header); }));
    r.sources().add(QStringLiteral("ObjectListReportJITPipeline"), dictionary(),
                    translate(QStringLiteral("Dictionary")));
}

// ---- event report -------------------------------------------------------------------------
inline void addEventReport(report::Report& r, int events, bool notes = true) {
    // Each entry is a code and a text with one bar between them, split in the loop below. An entry
    // without the bar would leave no second part to read. The first letter matters too: codes that
    // start with R never get notes.
    static const QStringList kinds{QStringLiteral("E130 003|Įsilaužimas, zona 3"),
                                   QStringLiteral("R130 003|Įsilaužimo atstatymas"),
                                   QStringLiteral("E401 001|Apsaugos išjungimas"),
                                   QStringLiteral("R401 001|Apsaugos įjungimas"),
                                   QStringLiteral("E110 002|Gaisro signalas"),
                                   QStringLiteral("E301 000|220V dingimas"),
                                   QStringLiteral("R301 000|220V atsirado"),
                                   QStringLiteral("E602 000|Periodinis testas"),
                                   QStringLiteral("E120 004|Pavojaus mygtukas")};
    static const QStringList noteTexts{
        QStringLiteral("Išsiųstas ekipažas Nr. 4"),
        QStringLiteral("Ekipažas atvyko, objektas apžiūrėtas iš išorės: durys ir langai uždaryti, "
                       "pažeidimų nerasta"),
        QStringLiteral("Paskambinta savininkui, patvirtino klaidingą signalą"),
        QStringLiteral("Ekipažas grįžo į bazę")};
    // The widths add up to 89, and each field gets one blank after it, so a line has 95
    // characters. The blank keeps apart columns whose text fills them completely, such as the
    // 10-character date and the 12-character object number.
    const QList<std::pair<QString, int>> fields{
        {QStringLiteral("receiveddaterpt"), 10}, {QStringLiteral("receivedtimerpt"), 8},
        {QStringLiteral("objectnrrpt"), 12},     {QStringLiteral("objectnamerpt"), 24},
        {QStringLiteral("eventcoderpt"), 9},     {QStringLiteral("eventnamerpt"), 26}};
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 12, 5));
    QList<QVariantList> rows;
    QList<QVariantList> noteRows;
    for (int i = 0; i < events; ++i) {
        // Steps of 1789 s wrap after 30 days, and 41 s per event is added on top. Event 1 comes
        // 1830 s after the start, at 00:42:35. Event 1449 is the first to wrap: 261 + 59409 =
        // 59670 s puts it back on the first day, at 16:46:35. The product is 64-bit, so it does
        // not overflow for large counts.
        const QDateTime at = start.addSecs(qint64(i) * 1789 % (30 * 86400) + i * 41);
        // 7 and the 9 kinds share no factor, so nine events in a row use each kind once, in the
        // order 0, 7, 5, 3, 1, 8, 6, 4, 2. A list whose size is a multiple of 7 would show only
        // part of its kinds.
        const QStringList kind = kinds[i * 7 % kinds.size()].split(QLatin1Char('|'));
        // The events are spread over 23 objects. Number and name are both taken from i % 23, so an
        // object keeps its name throughout: events 10 and 33 both belong to "02-3-0060-00" with
        // the first name in the list.
        const QStringList values{at.toString(QStringLiteral("yyyy-MM-dd")),
                                 at.toString(QStringLiteral("HH:mm:ss")),
                                 objectNumber(i % 23),
                                 objectNames()[i % 23 % objectNames().size()],
                                 kind[0],
                                 kind[1]};
        QString line;
        for (int f = 0; f < fields.size(); ++f)
            line += pad(values[f], fields[f].second) + QLatin1Char(' ');
        // The time is stored as text with year first and fixed widths, so comparing it as text is
        // the same as comparing times. The id 1000 + i is what the notes refer to, and it moves
        // with its row when the rows are sorted.
        rows.append({line, at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), 1000 + i});
        // Alarms get notes: none, one, or the whole story.
        const int count = kind[0].startsWith(QLatin1Char('R')) ? 0 : (i % 3 == 0 ? 3 : i % 3 - 1);
        // Note ids run on from 1 over all events. The notes of one event are timed 4, 8 and 12
        // minutes after it. With notes set to false no row is added, but the source is still
        // registered, only empty, so a template that names it finds it.
        for (int n = 0; notes && n < count; ++n)
            noteRows.append(
                {int(noteRows.size()) + 1, 1000 + i, noteTexts[n % noteTexts.size()],
                 at.addSecs(60 * (n + 1) * 4).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))});
    }
    // Needed once the times wrap: up to 1449 events they already rise with i, beyond that later
    // events fall among earlier ones.
    std::sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
        return a[1].toString() < b[1].toString();
    });
    // One more than the field width makes room for the blank that follows each field in the data
    // lines.
    QString header;
    for (const auto& [key, width] : fields)
        header += pad(translate(key), width + 1);
    r.sources().add(QStringLiteral("ReportDBPipeline"),
                    std::make_shared<report::TableSource>(
                        QStringList{QStringLiteral("FullString"), QStringLiteral("receivedtime"),
                                    QStringLiteral("id")},
                        rows),
                    QStringLiteral("ReportData"));
    r.sources().add(QStringLiteral("EventNotesPipeline"),
                    std::make_shared<report::TableSource>(
                        QStringList{QStringLiteral("noteid"), QStringLiteral("eventid"),
                                    QStringLiteral("note"), QStringLiteral("notetime")},
                        noteRows));
    // One set of named values for the page heading. They are fixed texts: the period and the
    // filter lines describe the sample and do not select any of the rows. Only the header line is
    // worked out here, from the column widths above.
    const QHash<QString, QString> heading{
        {QStringLiteral("DateFromTo"), QStringLiteral("2026-03-01 00:00:00 - 2026-03-31 23:59:59")},
        {QStringLiteral("ObjectName"), translate(QStringLiteral("All"))},
        {QStringLiteral("ObjectID"), translate(QStringLiteral("All"))},
        {QStringLiteral("EventCode"), QString()},
        {QStringLiteral("ShowRepeated"), QStringLiteral("No")},
        {QStringLiteral("HeaderLine"), header},
        {QStringLiteral("Subgroups"), translate(QStringLiteral("All"))},
        {QStringLiteral("Included events"),
         QStringLiteral("E 130 ???; E 110 ???; E 120 ???; E 401 ???; ")},
        {QStringLiteral("Excluded events"), QStringLiteral("E 602 000; ")},
        {QStringLiteral("Object address"), translate(QStringLiteral("All"))},
        {QStringLiteral("cityName"), translate(QStringLiteral("All"))}};
    // keys() gives the fields in no fixed order, which does no harm because the callback looks
    // values up by name. A field that is not in the table, or is spelled in another case, comes
    // back as an empty string.
    r.sources().add(QStringLiteral("HeadersJITPipeline"),
                    std::make_shared<report::CallbackSource>(
                        heading.keys(), 1,
                        [heading](int, const QString& f) { return QVariant(heading.value(f)); }));
    r.sources().add(QStringLiteral("DictionaryJITPipeline"), dictionary(),
                    translate(QStringLiteral("Dictionary")));
}

// ---- object card --------------------------------------------------------------------------
inline QByteArray schemeJpeg() {
    // Draws text, so a QGuiApplication must exist before this is called; a QCoreApplication alone
    // is not enough for fonts. The fill comes first because a new QImage holds undefined pixels.
    QImage image(900, 560, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 6));
    // The outer wall runs from 30,30 to 870,530. The inner walls meet its edges and each other, at
    // x = 380 and at y = 300 on the right and 320 on the left. The text boxes below repeat these
    // numbers, so moving a wall means changing its rooms too: 380 + 490 = 870 and 300 + 230 = 530.
    p.drawRect(30, 30, 840, 500);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(380, 30, 380, 530);
    p.drawLine(380, 300, 870, 300);
    p.drawLine(30, 320, 380, 320);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 22));
    p.drawText(QRect(30, 30, 350, 290), Qt::AlignCenter, QStringLiteral("Sandėlis"));
    p.drawText(QRect(380, 30, 490, 270), Qt::AlignCenter, QStringLiteral("Biuras"));
    p.drawText(QRect(380, 300, 490, 230), Qt::AlignCenter, QStringLiteral("Prekybos salė"));
    p.drawText(QRect(30, 320, 350, 210), Qt::AlignCenter, QStringLiteral("Įėjimas"));
    const QList<std::pair<QPoint, QString>> sensors{{{120, 90}, QStringLiteral("Z1")},
                                                    {{800, 90}, QStringLiteral("Z2")},
                                                    {{800, 470}, QStringLiteral("Z3")},
                                                    {{120, 470}, QStringLiteral("Z4")},
                                                    {{330, 500}, QStringLiteral("KL")}};
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
    // The label box is the square around the circle: for the centre 120,90 and radius 24 it starts
    // at 96,66 and is 48 wide and high. The pen is set twice in each round, as the red one draws
    // the rim and the black one the text.
    for (const auto& [at, name] : sensors) {
        p.setPen(QPen(QColor(200, 30, 30), 3));
        p.setBrush(QColor(255, 220, 220));
        p.drawEllipse(at, 24, 24);
        p.setPen(Qt::black);
        p.drawText(QRect(at - QPoint(24, 24), QSize(48, 48)), Qt::AlignCenter, name);
    }
    // Painting has to be finished before the image is encoded; the painter would otherwise still
    // be active on it.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded straight into the byte array through the buffer, so no file is
    // written and the bytes can go into a table cell.
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// Describes a single object, number 17, spread over several sources that the contact persons and
// the images tie back to it by that id. The keyword argument changes only the keywordVisible
// column; the keywords stay in the contact rows either way.
inline void addObjectCard(report::Report& r, bool keyword = true) {
    // Names and values are matched by position: the 36 columns here and the 36 values in the row
    // below must stay in the same order. A column added in the middle needs its value at the same
    // place, or every later field shows its neighbour's value.
    const QStringList columns{QStringLiteral("id"),
                              QStringLiteral("objectnr"),
                              QStringLiteral("name"),
                              QStringLiteral("address"),
                              QStringLiteral("cityName"),
                              QStringLiteral("phone"),
                              QStringLiteral("contract"),
                              QStringLiteral("contract2"),
                              QStringLiteral("DestinationName"),
                              QStringLiteral("EventExample"),
                              QStringLiteral("GroupName"),
                              QStringLiteral("transinstdate"),
                              QStringLiteral("installer"),
                              QStringLiteral("instphone"),
                              QStringLiteral("contact"),
                              QStringLiteral("reacttoeachevent"),
                              QStringLiteral("OpenCloseSeekState"),
                              QStringLiteral("notes"),
                              QStringLiteral("NotesText"),
                              QStringLiteral("SinchroTest"),
                              QStringLiteral("SinchroTestTime"),
                              QStringLiteral("SinchroTestTimesPerDay"),
                              QStringLiteral("SinchroTestTolerance"),
                              QStringLiteral("ASinchroTest"),
                              QStringLiteral("ASinchroTestDays"),
                              QStringLiteral("ASinchroTestTime"),
                              QStringLiteral("ASinchroTestOtherEvents"),
                              QStringLiteral("HeaderVisible"),
                              QStringLiteral("TestVisible"),
                              QStringLiteral("CorrespondingPersonsVisible"),
                              QStringLiteral("EventsVisible"),
                              QStringLiteral("OpenCloseVisible"),
                              QStringLiteral("Notes1Visible"),
                              QStringLiteral("Notes2Visible"),
                              QStringLiteral("Schemes"),
                              QStringLiteral("keywordVisible")};
    // The number and name equal objectNumber(0) and the first entry of objectNames(), so the card
    // fits the first generated object, but they are written out here and do not follow changes
    // there. The second test is switched off with "No", and its three settings are left empty. Of
    // the nine flags at the end the first eight are true, which shows every section, and the last
    // follows the argument.
    const QVariantList row{
        17,
        QStringLiteral("01-1-001A-00"),
        QStringLiteral("UAB Ąžuolynas, sandėlis"),
        QStringLiteral("Pramonės pr. 16A"),
        QStringLiteral("Kaunas"),
        QStringLiteral("+37037451122"),
        QStringLiteral("S-2019/044"),
        QStringLiteral("K-7781"),
        QStringLiteral("Kauno ekipažai"),
        QStringLiteral("Sandėliai"),
        QStringLiteral("Įjungimas / išjungimas"),
        QStringLiteral("2019-04-12"),
        QStringLiteral("UAB Signalas"),
        QStringLiteral("+37061122334"),
        QStringLiteral("Tomas Kazlauskas"),
        0,
        2,
        QStringLiteral("Raktai pas budėtoją. Kodas į vartus 4471#. Šuo teritorijoje po 22 val."),
        QStringLiteral(
            "Sandėlyje laikomos degios medžiagos: gaisro atveju pirmiausia skambinti 112, "
            "tada savininkui.\nVartai atidaromi pulteliu iš ekipažo automobilio; jei "
            "pultelis neveikia, raktas yra apsaugos dėžutėje prie vartų (kodas pas "
            "budėtoją).\nDarbo laikas: I–V 7:00–19:00, VI 8:00–14:00."),
        QStringLiteral("Yes"),
        QStringLiteral("06:00"),
        2,
        30,
        QStringLiteral("No"),
        QString(),
        QString(),
        QString(),
        true,
        true,
        true,
        true,
        true,
        true,
        true,
        true,
        keyword};
    r.sources().add(QStringLiteral("ObjectDBPipeline"),
                    std::make_shared<report::TableSource>(columns, QList<QVariantList>{row}),
                    QStringLiteral("ObjectPpl"));
    // The second and third person have no second phone, so the card is also tried with an empty
    // cell in that column.
    r.sources().add(QStringLiteral("ObjectContactPersonsDBPipeline"),
                    std::make_shared<report::TableSource>(
                        QStringList{QStringLiteral("objectid"), QStringLiteral("position"),
                                    QStringLiteral("name"), QStringLiteral("phone"),
                                    QStringLiteral("phone2"), QStringLiteral("key")},
                        QList<QVariantList>{
                            {17, 1, QStringLiteral("Tomas Kazlauskas (direktorius)"),
                             QStringLiteral("+37061122334"), QStringLiteral("+37037451122"),
                             QStringLiteral("Ąžuolas")},
                            {17, 2, QStringLiteral("Rasa Petraitienė"),
                             QStringLiteral("+37068877665"), QString(), QStringLiteral("Ąžuolas")},
                            {17, 3, QStringLiteral("Budėtojas"), QStringLiteral("+37069900112"),
                             QString(), QStringLiteral("Sargas")}}),
                    QStringLiteral("ObjectContactPersonsPpl"));
    // One row of null values, not an empty table: the source has a row to step through, but
    // nothing to print in it.
    r.sources().add(QStringLiteral("ObjectGroupsDBPipeline"),
                    std::make_shared<report::TableSource>(
                        QStringList{QStringLiteral("groupnr"), QStringLiteral("groupname")},
                        QList<QVariantList>{{QVariant(), QVariant()}}),
                    QStringLiteral("ObjectGroupsPpl"));
    QList<QVariantList> events;
    // Five parts to an entry: code, name, reaction, window and sound. The loop reads all five by
    // index, so each entry needs its four bars. "E 301 000" has - and +, so its window cell is "-"
    // and its sound cell "+".
    const QStringList kinds{QStringLiteral("E 110 001|Gaisro signalas|Gaisras|+|+"),
                            QStringLiteral("E 120 002|Pavojaus mygtukas|Ekipažas skubiai|+|+"),
                            QStringLiteral("E 130 ???|Įsilaužimas|Ekipažas|+|+"),
                            QStringLiteral("E 301 000|220V dingimas|Informuoti savininką|-|+"),
                            QStringLiteral("E 401 ???|Apsaugos išjungimas|Atidarymas|-|-"),
                            QStringLiteral("R 401 ???|Apsaugos įjungimas|Uždarymas|-|-"),
                            QStringLiteral("E 602 000|Periodinis testas|Testas|-|-")};
    for (const QString& k : kinds) {
        const QStringList p = k.split(QLatin1Char('|'));
        events.append({p[0], p[1], p[2], p[3], p[4]});
    }
    r.sources().add(QStringLiteral("ObjectEventsDBPipeline"),
                    std::make_shared<report::TableSource>(
                        QStringList{QStringLiteral("eventcode"), QStringLiteral("name"),
                                    QStringLiteral("reactionname"), QStringLiteral("window"),
                                    QStringLiteral("sound")},
                        events),
                    QStringLiteral("ObjectEventsPpl"));
    // The image cell holds the JPEG bytes themselves, drawn anew on each call, so adding a card
    // costs one picture encoding.
    r.sources().add(
        QStringLiteral("ppDBPipeline3"),
        std::make_shared<report::TableSource>(
            QStringList{QStringLiteral("Id"), QStringLiteral("objectid"),
                        QStringLiteral("imagename"), QStringLiteral("image")},
            QList<QVariantList>{{1, 17, QStringLiteral("Pirmas aukštas"), schemeJpeg()}}),
        QStringLiteral("ObjectImagesPpl"));
    r.sources().add(QStringLiteral("ObjectStateJITPipeline"),
                    std::make_shared<report::CallbackSource>(
                        QStringList{QStringLiteral("ObjectStateName"),
                                    QStringLiteral("ObjectOpenCloseSeekType")},
                        2, [](int, const QString& f) -> QVariant {
                            // The field name is compared without regard to case, so a template may
                            // spell it either way. Any other name falls through to the open/close
                            // text, "By schedule", which means a misspelled field also shows that
                            // text and not an empty cell. The row number is ignored, so all rows
                            // read the same.
                            if (f.compare(QStringLiteral("ObjectStateName"), Qt::CaseInsensitive) ==
                                0)
                                return QStringLiteral("Saugomas");
                            return translate(QStringLiteral("ObjectSeekedBySchedual"));
                        }));
    r.sources().add(QStringLiteral("DictionaryJITPipeline"), dictionary(),
                    translate(QStringLiteral("Dictionary")));
}

} // namespace samples
