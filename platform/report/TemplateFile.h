#pragma once

#include "report/Template.h"

#include <QByteArray>
#include <QString>

namespace report {

// Templates are JSON files of our own ("format": "orvex-report"). A file of any other kind,
// a station's old template among them, is refused as damaged rather than printed wrongly.

// Throws Error (TemplateMissing, TemplateDamaged).
Template loadTemplate(const QString& path);
Template parseTemplate(const QByteArray& json, const QString& where = {});
// Indented JSON; values equal to the defaults are left out so the files stay short.
QByteArray templateToJson(const Template& t);
// Written to a temporary name and renamed: a failure leaves the old file as it was.
// Throws Error (Write).
void saveTemplate(const Template& t, const QString& path);

// The template file of a name in the first folder that has it (a station's own copy, saved
// by the designer in a writable folder, before the one delivered beside the program); the
// path in the last folder when none has it.
QString findTemplate(const QString& fileName, const QStringList& folders);

} // namespace report
