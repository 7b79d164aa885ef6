#pragma once
// The library's pictures, by the names the windows use ("green", "target", "zoomPlus_normal"
// ...). A name without a picture gives a null image.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace Pictures {

QImage Image(const QString& name);
QIcon Icon(const QString& name);
// The colour of a driver state's priority (1 to 5; any other counts 1), the same in the grid,
// the states dialog and the map.
QColor PriorityColor(int priority);

} // namespace Pictures

// .NET-style composite formatting of translated texts: "{0}", "{1}" ... are replaced by the
// arguments; "{{" and "}}" stand for single braces. A place-holder without an argument stays.
QString FormatText(const QString& format, const QStringList& arguments);
