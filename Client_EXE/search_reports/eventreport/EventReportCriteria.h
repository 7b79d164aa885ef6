#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the event report window asks for, read from its controls just before the report is
// prepared. Texts are kept as the operator typed them; the query builder binds them as values.

// A chosen report field: its key (the column alias) and its width in characters.
struct TReportField {
    QString Key;
    int Width = 16;
};

// A selected row of the object grid (main subgroups) or of the subgroup grid.
struct TReportObjectRow {
    qint64 RelationId = 0;
    qint64 GroupNr = 0;
};

// The kinds of event filter, as the window's radio buttons set them.
enum TEventFilterKind : quint8 {
    efAllEvents = 0,
    efChosenCodes = 1, // #include_events and #exclude_events
    efByReaction = 2,  // #reactions
    efUnknownEvents = 3,
    efByDescription = 4, // #descriptions
};

struct TEventReportCriteria {
    // Both limits count; the window joins its date and time boxes.
    QDateTime DateFrom;
    QDateTime DateTo;
    bool ShowRepeated = false;

    // The number boxes ("?" typed for a wildcard digit) and the navigation-database object id.
    QString ReceiverNr;
    QString LineNr;
    QString ObjectId;
    QString NavId;

    // The object scope switches and the selected grid rows, in grid order.
    bool AllObjects = false;
    bool AllSubgroups = true;
    bool SearchByNr = false;
    bool ObjectsGridHasRows = false;
    QList<TReportObjectRow> SelectedObjects;
    QList<TReportObjectRow> SelectedSubgroups;

    quint8 EventFilterKind = efAllEvents;
    // Condition of the chosen object group: made by the program from ids, never typed.
    QString GroupCondition;
    QString Contract;
    QString Contract2;
    QList<qint64> TypeIds;

    bool ShowNotes = false;
    // Patrol-driver action notes and SMS content notes are printed only when asked for.
    bool KeepDriverActions = false;
    bool KeepSmsContent = false;
    QString NoteFilter;              // words a note must hold
    QString NoNoteFilter;            // words no note of the event may hold
    QStringList DriverImeis;         // ticked terminal drivers
    QList<qint64> DispatchDriverIds; // ticked dispatch drivers

    bool Landscape = false;
    // The build is for a file: every chosen field is taken, whatever the widths.
    bool ForFile = false;
    qint64 CurrentUserId = 0;
    // The operator holds "See all objects" (the session's rights).
    bool SeesAllObjects = false;
    // Archive databases of the server that hold an events table, in the order listed.
    QStringList ArchiveDatabases;
};
