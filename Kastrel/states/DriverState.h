#pragma once
// A driver state as the states dialog edits it (a row of NavigatorStates), and the helpers the
// driver table and the map share: the keyword of a built-in state, the time text and the colour
// of a priority.

#include <QColor>
#include <QString>

class DriverState {
public:
    DriverState() = default;
    // Priority as a number or as text, time as seconds or as "hh:mm:ss" text.
    DriverState(int id, const QString& name, int priority, const QString& text, int seconds);
    DriverState(int id, const QString& name, const QString& priority, const QString& text,
                const QString& time);

    int ID = 0; // 0 for a state not yet stored
    QString Name;
    QString Priority; // a number 1 to 5, as text
    QString Text;
    QString Time; // "hh:mm:ss"

    DriverState Copy() const { return *this; }
    void Assign(const DriverState& other) { *this = other; }
    bool operator==(const DriverState&) const = default;
    // Two absent records are equal; an absent record equals nothing else.
    static bool Equals(const DriverState* a, const DriverState* b);

    // The priority as a number; an empty or unreadable text counts 1.
    int PriorityValue() const;

    // The built-in states 1 to 5 and their stored names.
    static constexpr int FirstDefaultId = 1;
    static constexpr int LastDefaultId = 5;
    static bool IsDefault(int id) { return id >= FirstDefaultId && id <= LastDefaultId; }
    static QString DefaultName(int id);
    // A built-in state as the dialog writes it: keyword, fixed priority, empty text and the
    // time it is created with.
    static DriverState DefaultState(int id);

    static int TimeToInt(const QString& time);
    static QString TimeToString(int seconds);
    static QColor ColorByPriority(int priority);
};
