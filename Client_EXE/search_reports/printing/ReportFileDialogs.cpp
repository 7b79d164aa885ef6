/*
 * Asks the operator for a report's file name with Qt save dialogs and returns the chosen path;
 * nothing is written here.
 */
#include "ReportFileQuestions.h"

#include <QFileDialog>

// No value means the operator cancelled; an empty string means the dialog was accepted without a
// file.
std::optional<QString> TReportFileDialogs::AskCsvFileName(QWidget* owner) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({QStringLiteral("CSV (*.csv)"), QStringLiteral("All (*.*)")});
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

// Cancelling and choosing no file both give an empty string, on which ExportFromPreview stops.
QString TReportFileDialogs::AskPdfFileName(QWidget* owner) {
    QFileDialog dialog(owner, QString(), QString(), QStringLiteral("PDF files (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().first();
    return QString();
}

// csvFilter must not be null. It is set only after the dialog is accepted, and no default suffix
// is added to the name.
std::optional<QString> TReportFileDialogs::AskEventReportFileName(QWidget* owner, bool* csvFilter) {
    const QString csv = QStringLiteral("CSV files (*.csv)");
    const QString pdf = QStringLiteral("PDF files (*.pdf)");
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({csv, pdf});
    dialog.selectNameFilter(csv);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    *csvFilter = dialog.selectedNameFilter() == csv;
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}
