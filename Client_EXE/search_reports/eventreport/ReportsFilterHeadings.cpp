// The heading of the event report: the criteria as texts, and the column titles over the
// padded lines.
#include "ReportsFilterFrm.h"
#include "ui_ReportsFilterFrm.h"

#include "Language.h"
#include "PrepareReportData.h"
#include "ReportFieldsFra.h"

#include <QSet>

namespace {

// The station's short date and the long time.
QString DateTimeText(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

} // namespace

// This text and the parameters from NotesParams() belong together and both come from FReportData,
// so a caller has to take the two from the same build.
QString TReportsFilterFrm::NotesQuery() const {
    return FReportData.NotesQuery;
}

sql::Params TReportsFilterFrm::NotesParams() const {
    return FReportData.NotesParams;
}

// Items each followed by "; ", and "..." after the limit.
QString TReportsFilterFrm::LimitedList(const QStringList& items, int limit) const {
    QString text;
    for (int i = 0; i < items.size(); ++i) {
        // The limit is tested before the item is added, so the dots appear only when something is
        // left out: with a limit of 4, four numbers are listed in full, and a fifth turns into
        // "...".
        if (i == limit)
            return text + QStringLiteral("...");
        text += items.at(i) + QStringLiteral("; ");
    }
    return text;
}

// The distinct values of a subgroup column (1 name, 2 address, 3 city), sorted, at most four.
QString TReportsFilterFrm::DistinctSubgroupValues(int column, bool notAvailable) {
    // This answer comes before the count because CountObjectsInScope() can select a row in the
    // subgroups grid.
    if (ui->AllObjectsChk->isChecked())
        return Tr(QStringLiteral("All"));
    // The count also selects the first subgroup when none is selected, so SelectedSubgroupRows()
    // below finds at least one row whenever subgroups are loaded.
    if (CountObjectsInScope() < 1)
        return notAvailable ? Tr(QStringLiteral("N/A")) : QString();
    QList<int> rows;
    if (ui->AllSubgroupsChk->isChecked())
        for (int row = 0; row < FSubgroups.size(); ++row)
            rows << row;
    else
        rows = SelectedSubgroupRows();
    QSet<QString> seen;
    QStringList values;
    for (int row : rows) {
        // Grid rows and FSubgroups share their indexes, so a selected row number is used directly.
        // Empty values are skipped and repeated ones are taken once.
        const TSubgroupRow& s = FSubgroups.at(row);
        const QString value = column == 1 ? s.Name : column == 2 ? s.Address : s.CityName;
        if (!value.isEmpty() && !seen.contains(value)) {
            seen.insert(value);
            values << value;
        }
    }
    // Sorting has to come before the cut, so that the four values shown are the first in sort
    // order and not the first in the grid.
    values.sort();
    QString text;
    for (int i = 0; i < values.size() && i < 4; ++i)
        text += values.at(i) + QStringLiteral("; ");
    if (values.size() >= 4 && SelectedSubgroupRows().size() > 4)
        text += QStringLiteral("...");
    if (text.isEmpty() && notAvailable)
        return Tr(QStringLiteral("N/A"));
    return text;
}

QString TReportsFilterFrm::IncludedEventsText() const {
    const int kind = FReportData.EventFilterKind;
    // A chosen-codes filter with nothing to include falls through to "All" at the end, as do the
    // kinds not named here.
    if (kind == efChosenCodes && !EventLists.Include.isEmpty()) {
        QStringList codes;
        for (const TEventCodeRow& code : EventLists.Include)
            codes << EventCodeText(code);
        return LimitedList(codes, 6);
    }
    if (kind == efByDescription && !EventLists.Descriptions.isEmpty()) {
        // Descriptions that exist but have none ticked give "None", while an empty description
        // list gives "All". The code is copied before the replacement, because replace() changes
        // the string in place.
        QStringList codes;
        for (const TDescriptionRow& d : EventLists.Descriptions)
            if (d.Selected)
                codes << QString(d.EventCode).replace(u'_', u'?');
        return codes.isEmpty() ? Tr(QStringLiteral("None")) : LimitedList(codes, 6);
    }
    return Tr(QStringLiteral("All"));
}

QString TReportsFilterFrm::ExcludedEventsText() const {
    if (FReportData.EventFilterKind != efChosenCodes || EventLists.Exclude.isEmpty())
        return {};
    QStringList codes;
    for (const TEventCodeRow& code : EventLists.Exclude)
        codes << EventCodeText(code);
    return LimitedList(codes, 6);
}

// Group numbers are written as at least two upper-case hexadecimal digits: 10 becomes "0A" and 255
// becomes "FF". No selection gives an empty text.
QString TReportsFilterFrm::ListSelectedSubgroups() const {
    QStringList numbers;
    for (int row : SelectedSubgroupRows())
        numbers << QStringLiteral("%1")
                       .arg(FSubgroups.at(row).GroupNr, 2, 16, QLatin1Char('0'))
                       .toUpper();
    return numbers.join(QStringLiteral("; "));
}

// Each title is padded or cut to the field's width plus one: a width of 10 gives exactly 11
// characters. The fields and omitted keys have to be those used for the lines, or the titles drift
// away from their columns.
QString TReportsFilterFrm::GetHeaderLine(const QList<TReportField>& fields,
                                         const QStringList& omittedKeys) const {
    QString line;
    for (const TReportField& field :
         TakenReportFields(fields, omittedKeys, ui->LandscapeRbt->isChecked(), false))
        line += Tr(field.Key).leftJustified(field.Width + 1, u' ', true);
    return line;
}

// Names are compared without regard to case, and an unknown name gives an invalid QVariant, unlike
// "EventCode", which is known and gives an empty string.
QVariant TReportsFilterFrm::HeadingValue(const QString& field) {
    const auto is = [&](const char* name) {
        return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("DateFromTo")) {
        const TEventReportCriteria c = ReadCriteria();
        return DateTimeText(c.DateFrom) + QStringLiteral(" - ") + DateTimeText(c.DateTo);
    }
    if (is("ObjectID")) {
        if (ui->AllObjectsChk->isChecked())
            return Tr(QStringLiteral("All"));
        const QList<int> rows = SelectedObjectRows();
        // With no object selected, the typed filters stand in for a number: receiver "12", no line
        // and object "A1" give "12--A1".
        if (rows.isEmpty())
            return ui->ReceiverNrFilterEdt->text() + u'-' + ui->LineNrFilterEdt->text() + u'-' +
                   ui->ObjectIDFilterEdt->text();
        QStringList numbers;
        // A grid row is a position in FShown, which in turn holds the index into FObjects.
        for (int row : rows)
            numbers << FObjects.at(FShown.at(row)).Number;
        return LimitedList(numbers, 4);
    }
    if (is("ObjectName"))
        return DistinctSubgroupValues(1, false);
    if (is("Object address"))
        return DistinctSubgroupValues(2, true);
    if (is("cityName"))
        return DistinctSubgroupValues(3, true);
    if (is("Subgroups")) {
        if (ui->AllSubgroupsChk->isChecked())
            return Tr(QStringLiteral("All"));
        if (SelectedSubgroupRows().isEmpty())
            return Tr(QStringLiteral("MainSubgroup"));
        return ListSelectedSubgroups();
    }
    if (is("EventCode"))
        return QString();
    if (is("ShowRepeated"))
        return Tr(ui->ShowRepeatedChk->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (is("Included events"))
        return IncludedEventsText();
    if (is("Excluded events"))
        return ExcludedEventsText();
    if (is("HeaderLine"))
        return GetHeaderLine(FieldsPage()->ChosenReportFields(), OmittedKeys());
    return {};
}
