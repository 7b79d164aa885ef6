#pragma once
// The station settings the options dialog edits, declared once: which row of "variables" and
// which column each control shows, the control, its limits, the form of the stored value and who
// may change it. The dialog builds its pages from this table; the converters below turn a stored
// value into what the control shows and back.

#include "WindowsColors.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

// The dialog's pages, in their order.
enum class TSettingPage {
    MainWindow,
    EventParameters,
    SoundsColors,
    General,
    Objects,
    Drivers,
    Map
};

// The control that edits a value and what it shows:
// Check: bool; Spin: int; Hex, Line: text; Reaction, SmsTemplate: the row's id (null: none);
// Sound: a file name; Choice: the item's index; Color: a QColor.
enum class TSettingControl { Check, Spin, Hex, Line, Reaction, SmsTemplate, Sound, Choice, Color };

// How the value is stored.
enum class TSettingForm {
    YesNo,        // "Yes" / "No"
    OneZero,      // "1" / "0"
    Number,       // a decimal integer, limited to Min..Max
    HexNumber,    // a decimal integer shown and typed in hexadecimal, at most Max digits
    Text,         // the text itself (Pattern, when given, says what a complete entry looks like)
    Id,           // a row id as a decimal integer, empty for none
    Bgr,          // a colour as a decimal integer, red in the low byte
    Item,         // one of the Items' stored values
    NoteEventCode // classifier, value and zone in val1, val2 and val3, edited as one code text
};

// Which row of "variables" holds the value.
enum class TSettingScope {
    Station,     // the station's row (login empty)
    Operator,    // the operator's row; the station's is read while he has none
    OperatorOnly // the operator's row, nothing else
};

// Who may change the value.
enum class TSettingRight {
    ChangeConfiguration, // code 1 ("Change server configuration")
    Anyone,              // whoever sees the page
    DriverReactionTimes, // code 24
    ConfigurationHidden  // code 1; hidden without it
};

struct TSettingRow {
    TSettingPage Page;
    const char* Control; // the control's object name
    const char* Key;     // translation key of its caption
    const char* Title;   // the "variables" title
    const char* Column;  // "text", "val1", "val2", "val3"; the note event code names "val1"
    TSettingControl Kind;
    TSettingForm Form;
    TSettingRight Right;
    TSettingScope Scope = TSettingScope::Station;
    int Min = 0;
    int Max = 0;                   // Number: the upper limit; HexNumber: digits; Line: length
    int OutOfRange = -1;           // Number: what replaces a value outside the limits (-1: clamp)
    const char* Default = "";      // the stored value assumed while the row or the value is missing
    const char* Items = nullptr;   // Item: "stored=key;..." in the order shown
    const char* Pattern = nullptr; // Text: a complete entry (empty is always allowed)
    const char* EnabledBy = nullptr; // a check box that enables the control while checked
};

// Every row, page by page, in the order the pages show them.
const QList<TSettingRow>& SettingRows();
const TSettingRow* FindSettingRow(const QString& control);

// The titles in the order a save writes them; titles not named come after, in table order,
// and "alarmStateSettings" last.
const QStringList& SettingSaveOrder();

// One row of "variables" as read: its id (0 while it does not exist) and its four values.
struct TSettingCells {
    qint64 Id = 0;
    QString Login;
    QString Text, Val1, Val2, Val3;
    bool Exists() const { return Id > 0; }
    QString Cell(const QString& column) const;
    void SetCell(const QString& column, const QString& value);
    bool SameValues(const TSettingCells& other) const;
};

// Where the stored value of the row sits among the values: by title and scope.
QString SettingKey(const TSettingRow& row);

// The stored value as its control shows it; a missing or malformed value shows the row's
// default (numbers limited as the row says).
QVariant ShownSetting(const TSettingRow& row, const TSettingCells& cells);
// Writes what the control shows into the cells. False with a reason (translated) when the
// entry is not a complete value of its form; the cells are then unchanged.
bool StoreSetting(const TSettingRow& row, const QVariant& shown, TSettingCells& cells,
                  QString* problem = nullptr);

// Decimal text shown in hexadecimal ("26" -> "1A"); empty for empty or malformed text.
QString DecimalToHex(const QString& decimal);
// Hexadecimal text as decimal ("1A" -> "26"); false for text that is not hexadecimal.
bool HexToDecimal(const QString& hex, QString& decimal);
// Items of a choice: stored values and keys.
QList<QPair<QString, QString>> SettingItems(const TSettingRow& row);
