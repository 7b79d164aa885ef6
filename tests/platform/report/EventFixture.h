/*
 * Builds a ready-to-render report from plain lists of events and notes, with no database or
 * template file behind it. makeEventReport parses the template text, sets a translation and a
 * fixed print time, then lets fillEventReport register three sources under the names the
 * template's bands ask for. Rows are tied together by position: the first event gets id 1, and a
 * note prints under the event whose id it carries. The report comes back unrendered, so a test can
 * still change its layout, orientation or sources before calling render().
 */
#pragma once

// A small event report: a title, the column titles over every page, one fixed-pitch line per
// event, its notes under it, "Page n of m" in the footer.
#include "report/DataSource.h"
#include "report/Report.h"
#include "report/TemplateFile.h"

#include <QDateTime>

// The printable width is 210.08 - 2 * 6.35 = 197.38 mm, which the full-width elements repeat as w.
// Tests find elements by the names header and line and bands by their index, so renaming or
// reordering them breaks checks elsewhere.
inline const char* kEventTemplate = R"({
 "format": "orvex-report", "version": 1, "name": "fixture",
 "page": {"width": 210.08, "height": 297.128, "margins": [6.35, 6.35, 6.35, 6.35],
          "orientation": "portrait"},
 "font": {"family": "DejaVu Sans", "size": 9},
 "bands": [
  {"type": "title", "height": 12, "elements": [
    {"type": "text", "key": "EventsTitle", "x": 0, "y": 0, "w": 197.38, "h": 10,
     "anchor": "both", "align": "center", "font": {"size": 14, "bold": true}}]},
  {"type": "pageHeader", "height": 6, "elements": [
    {"type": "field", "name": "header", "source": "HeadersJITPipeline", "field": "HeaderLine",
     "x": 0, "y": 0, "w": 197.38, "h": 5, "anchor": "both",
     "font": {"family": "DejaVu Sans Mono", "fixedPitch": true}},
    {"type": "rule", "name": "bold", "x": 0, "y": 5, "w": 197.38, "h": 1, "anchor": "both",
     "lineWidth": 1.5},
    {"type": "text", "name": "corner", "text": "R", "x": 187.38, "y": 0, "w": 5, "h": 5,
     "anchor": "right", "align": "right"}]},
  {"type": "detail", "source": "ReportData", "height": 10, "visibleIf": "!skip", "elements": [
    {"type": "field", "name": "line", "field": "FullString", "x": 0, "y": 0, "w": 197.38, "h": 5,
     "anchor": "both", "font": {"family": "DejaVu Sans Mono", "fixedPitch": true}},
    {"type": "text", "text": "MARKED", "x": 150, "y": 5, "w": 40, "h": 4, "visibleIf": "mark"}],
   "children": [
    {"type": "child", "source": "EventNotesPipeline", "masterField": "id", "childField": "eventid",
     "height": 5, "elements": [
      {"type": "memo", "field": "note", "x": 10, "y": 0, "w": 120, "h": 5}]}]},
  {"type": "pageFooter", "height": 6, "elements": [
    {"type": "text", "text": "Page {page} of {pages}", "x": 0, "y": 1, "w": 197.38, "h": 5,
     "anchor": "both", "align": "right"}]}
 ]})";

struct EventRow {
    QString line;
    bool mark = false;
    bool skip = false;
};

// eventId is the 1-based position of the event in the list given beside it, not its list index.
struct NoteRow {
    int eventId;
    QString note;
};

// Events get ids 1, 2, ... in order.
inline void fillEventReport(report::Report& r, const QList<EventRow>& events,
                            const QList<NoteRow>& notes, bool notesOn = true) {
    // Values stand in the order of the column names passed to TableSource below. The two flags
    // differ in form on purpose of coverage: mark is 1 or 0, skip is Yes or No, and visibleIf has
    // to read both.
    QList<QVariantList> rows;
    for (int i = 0; i < events.size(); ++i)
        rows.append({events[i].line, QStringLiteral("2026-03-01 10:00:00.000"), i + 1,
                     events[i].mark ? 1 : 0,
                     events[i].skip ? QStringLiteral("Yes") : QStringLiteral("No")});
    r.sources().add(
        QStringLiteral("ReportDBPipeline"),
        std::make_shared<report::TableSource>(
            QStringList{QStringLiteral("FullString"), QStringLiteral("receivedtime"),
                        QStringLiteral("id"), QStringLiteral("mark"), QStringLiteral("skip")},
            rows),
        QStringLiteral("ReportData"));
    // With notesOn false the source is still registered, just without rows, so the child band
    // finds it and prints nothing.
    QList<QVariantList> noteRows;
    if (notesOn)
        for (int i = 0; i < notes.size(); ++i)
            noteRows.append({i + 1, notes[i].eventId, notes[i].note,
                             QStringLiteral("2026-03-01 10:0%1:00.000").arg(i % 10)});
    r.sources().add(QStringLiteral("EventNotesPipeline"),
                    std::make_shared<report::TableSource>(
                        QStringList{QStringLiteral("noteid"), QStringLiteral("eventid"),
                                    QStringLiteral("note"), QStringLiteral("notetime")},
                        noteRows));
    // One row whose text lines up with numberedEvents: Name starts at character 10 and Code at
    // character 20. A field other than HeaderLine gives a null value.
    r.sources().add(QStringLiteral("HeadersJITPipeline"),
                    std::make_shared<report::CallbackSource>(
                        QStringList{QStringLiteral("HeaderLine")}, 1,
                        [](int, const QString& field) -> QVariant {
                            if (field.compare(QStringLiteral("HeaderLine"), Qt::CaseInsensitive) ==
                                0)
                                return QStringLiteral("Nr        Name      Code");
                            return {};
                        }));
}

inline report::Report makeEventReport(const QList<EventRow>& events, const QList<NoteRow>& notes,
                                      bool notesOn = true) {
    report::Report r;
    r.setTemplate(report::parseTemplate(kEventTemplate, QStringLiteral("fixture")));
    r.setTranslate([](const QString& key) {
        return key == QLatin1String("EventsTitle") ? QStringLiteral("Events report") : key;
    });
    r.setPrintTime(QDateTime(QDate(2026, 3, 2), QTime(8, 30)));
    fillEventReport(r, events, notes, notesOn);
    return r;
}

// Pads the first two columns to ten characters each; event 7 becomes "E007      Object7   E130".
inline QList<EventRow> numberedEvents(int count) {
    QList<EventRow> out;
    for (int i = 1; i <= count; ++i)
        out.append({QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')).leftJustified(10) +
                    QStringLiteral("Object%1").arg(i).leftJustified(10) + QStringLiteral("E130")});
    return out;
}
