#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class IOperatorMessages;
class QLineEdit;
class QTableView;
class QWidget;
struct TCharsetInfo;

// Typing stops at `length` characters: a longer text, typed or pasted, gives way to what the box
// held, and the operator is told the limit ("TextTooLong") in `boxes`.
void LimitTypedLength(QLineEdit* edit, int length, IOperatorMessages* boxes);

// The cursor position in the control's client coordinates.
QPoint GetMousePosInControl(const QWidget* control);

// The font character set of the workstation's ANSI code page. Qt draws Unicode text, so a
// font needs no character set here: the system reports none and DEFAULT_CHARSET results.
TCharsetInfo GetSystemCharset();
QString GetSystemCharsetName();
// Kept for the grids and edits that set the character set on their fonts; with Unicode fonts
// they only log what they would set.
void SetNextGridCharset(QTableView* grid);
void SetEditCharset(QWidget* edit);
