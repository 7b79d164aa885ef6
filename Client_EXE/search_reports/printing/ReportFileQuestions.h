#pragma once
// The files the reports' export buttons write: the operator names them.

#include <QString>

#include <optional>

class QWidget;

class IReportFileQuestions {
public:
    virtual ~IReportFileQuestions() = default;
    // The object list's CSV file; nothing when the operator cancelled.
    virtual std::optional<QString> AskCsvFileName(QWidget* owner) = 0;
    // The object card's PDF file; empty when the operator cancelled.
    virtual QString AskPdfFileName(QWidget* owner) = 0;
    // The event report's CSV or PDF file: the name (nothing when the operator cancelled) and
    // whether the CSV filter was the one chosen.
    virtual std::optional<QString> AskEventReportFileName(QWidget* owner, bool* csvFilter) = 0;
};

// The program's: a save dialog for each.
class TReportFileDialogs final : public IReportFileQuestions {
public:
    std::optional<QString> AskCsvFileName(QWidget* owner) override;
    QString AskPdfFileName(QWidget* owner) override;
    std::optional<QString> AskEventReportFileName(QWidget* owner, bool* csvFilter) override;
};
