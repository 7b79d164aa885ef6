#pragma once
// The operator's answers to the reports' file questions in a test: each question is answered
// by the test's own play for it; a question without one is noted and cancelled.

#include "ReportFileQuestions.h"

#include <QStringList>

#include <functional>

struct TReportFileAnswers : IReportFileQuestions {
    std::function<std::optional<QString>()> Csv;
    std::function<QString()> Pdf;
    std::function<std::optional<QString>(bool* csvFilter)> EventReport;
    QStringList Unanswered;

    std::optional<QString> AskCsvFileName(QWidget*) override {
        if (Csv)
            return Csv();
        Unanswered << QStringLiteral("csv");
        return std::nullopt;
    }
    QString AskPdfFileName(QWidget*) override {
        if (Pdf)
            return Pdf();
        Unanswered << QStringLiteral("pdf");
        return QString();
    }
    std::optional<QString> AskEventReportFileName(QWidget*, bool* csvFilter) override {
        if (EventReport)
            return EventReport(csvFilter);
        Unanswered << QStringLiteral("event report");
        return std::nullopt;
    }
};
