#pragma once

#include "report/DataSource.h"
#include "report/Document.h"
#include "report/Template.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace report {

using Translate = std::function<QString(const QString& key)>;
using Log = std::function<void(const QString& line)>;

// One report: a template, the data sources its pipelines name, the orientation chosen at run
// time and the translator for dictionary texts. render() makes the pages in two passes: the
// first lays out every page, the second writes page numbers and the page count.
class Report {
public:
    // Loads the template file; the folder is where its image files are looked for.
    // Throws Error (TemplateMissing, TemplateDamaged); the report keeps its old template.
    void load(const QString& path);
    void setTemplate(const Template& t, const QString& path = {});
    const Template& layout() const { return template_; }
    Template& layout() { return template_; }
    QString templatePath() const { return path_; }

    // Portrait or landscape for this run; load() resets it to the template's own.
    void setOrientation(Orientation o) { orientation_ = o; }
    Orientation orientation() const { return orientation_; }

    Sources& sources() { return sources_; }
    const Sources& sources() const { return sources_; }

    void setTranslate(Translate translate) { translate_ = std::move(translate); }
    QString translate(const QString& key) const;
    void setLog(Log log) { log_ = std::move(log); }
    // The time "{date}" and "{time}" print; the current time when not set.
    void setPrintTime(const QDateTime& t) { printTime_ = t; }

    // Throws Error (Data) naming the source or field that failed.
    Document render() const;

private:
    friend class Layouter;

    Template template_;
    QString path_;
    Orientation orientation_ = Orientation::Portrait;
    Sources sources_;
    Translate translate_;
    Log log_;
    QDateTime printTime_;
};

// The text a value prints as: nothing for NULL, a date-time or number in the format when one
// is given ("yyyy-MM-dd HH:mm", "0.00").
QString formatValue(const QVariant& value, const QString& format = {});
// "true", "yes", "1", non-zero numbers: a band or element shown by a flag field.
bool isTrue(const QVariant& value);

} // namespace report
