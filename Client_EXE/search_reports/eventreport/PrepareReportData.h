#pragma once

#include "EventReportCriteria.h"

#include "sql/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The event report's statements: the events query (one line of the report and of the CSV file
// per row) and the notes query (the notes printed under each event), read from the current
// database and every archive database in range, joined by UNION.
//
// Each event row has the column FullString, every chosen field padded to its width so that a
// fixed-pitch font shows aligned columns, then receivedtime, the chosen fields as columns of
// their own (for the file) and id. Operator texts and the dates are bound values (:DateFrom,
// :Receiver ...): the same values serve every UNION branch and the notes query.

// The report fields in the order the field chooser offers them.
const QStringList& ReportFieldKeys();
bool IsReportFieldKey(const QString& key);
// Sums of widths a printed line holds (the separating blanks are not counted).
inline constexpr int PortraitLineWidth = 99;
inline constexpr int LandscapeLineWidth = 140;
// The fields a build takes, in order: omitted keys are skipped; unless the build is for a
// file, the first field that makes the sum of widths exceed the line ends the list.
QList<TReportField> TakenReportFields(const QList<TReportField>& fields,
                                      const QStringList& omittedKeys, bool landscape, bool forFile);

// A monthly archive is "nedu_archive_" and six digits; yearMonth gets them as a number.
bool IsMonthlyArchiveName(const QString& name, int* yearMonth = nullptr);
// The archive databases ("nedu_archive", "nedu_archive_prev", monthly ones) the server lists
// that hold an events table, in the order listed. Other names are ignored. Throws sql::Error.
QStringList ListArchiveDatabases(sql::Connection& connection);

class TPrepareReportData {
public:
    // The events query being built and the values it binds.
    QString Query;
    sql::Params Params;
    // The notes query of the last build; it binds the same values.
    QString NotesQuery;
    sql::Params NotesParams;
    QString DateFromText; // "yyyy-MM-dd hh:mm:ss", for the log
    QString DateToText;
    QString RepeatedCondition;
    QDateTime DateFrom;
    QDateTime DateTo;
    quint8 EventFilterKind = efAllEvents;
    QString NavIdFilter;

    // Every step of a build, in order: the criteria become the events and notes queries.
    void Prepare(const TEventReportCriteria& criteria, const QList<TReportField>& fields,
                 const QStringList& omittedKeys);

    // The steps one by one (Prepare runs them in this order) over the criteria given here.
    void SetCriteria(const TEventReportCriteria& criteria);
    const TEventReportCriteria& Criteria() const { return C; }
    void SetRepeatedEventsCondition();
    void SetDateFilterCondition();
    void GenerateEventsNotesQuery(const QList<TReportField>& fields,
                                  const QStringList& omittedKeys);
    void ClearQuery();
    void SelectEventsWithConditions(const QList<TReportField>& fields, const QString& table,
                                    const QStringList& omittedKeys, const QString& database);
    void UnionEvents(const QList<TReportField>& fields, const QString& database,
                     const QStringList& omittedKeys);
    void UnionArchiveDBs(const QList<TReportField>& fields, const QStringList& omittedKeys);
    void EventsOrderByReceivedTime(const QList<TReportField>& fields,
                                   const QStringList& omittedKeys);

    // The monthly archives of the range, in the order the server listed them.
    QStringList MonthlyArchivesInRange() const;
    bool ArchiveExists(const QString& database) const;

private:
    QString SelectEvents(const QList<TReportField>& fields, const QString& table,
                         const QStringList& omittedKeys, const QString& database) const;
    // FROM, joins and every condition of one events table.
    QString EventsFromAndWhere(const QString& table, const QString& database) const;
    QString GetEventsFromPart(const QString& table) const;
    QString GetNotesJoin(const QString& table) const;
    bool NotesJoined() const;
    QString GenerateWhereObjectsCondition() const;
    QString GenerateSubgroupsWhere() const;
    QString AddEventFilterCondition() const;
    QString AddNoteConditions(const QString& database) const;
    QString GetDriverNotesCondition() const;
    QString GetNavigatorDriversCondition() const;
    QString GetNoteTextCondition(const QString& database, bool withExcludedAlone) const;
    QString GenerateWhereObjectTypesCondition() const;
    QString GenerateWhereEventsGroupCondition() const;
    QString GenerateWhereEventsContractCondition() const;
    QString GetNoteTypeExclusion() const;
    QString UserId() const;
    void BindValues();

    TEventReportCriteria C;
};
