#pragma once

#include "report/Document.h"
#include "report/Report.h"

#include <QDialog>
#include <QIcon>

#include <functional>

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace report {

// The print preview: modal, maximised, pages at 100 %, page navigation, print, and one
// export button the caller fills. Every open preview of this process is listed, so that the
// server's "LockArchive" can close them as if the operator had (closeAll()).
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(Document document, Translate translate, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    // The toolbar's extra button; its click runs onClick while the preview stays open.
    QAction* setExportButton(const QIcon& icon, const QString& text, std::function<void()> onClick);
    void setLog(Log log) { log_ = std::move(log); }
    // How a failure is shown to the operator (a message box unless the caller gives its own).
    void setShowMessage(std::function<void(const QString& text)> show) {
        showMessage_ = std::move(show);
    }

    // Maximised and modal; returns when the operator or closeAll() closes it.
    int showModal();

    const Document& document() const { return document_; }
    int currentPage() const { return page_; } // 0-based
    void setPage(int page);
    // Prints to a printer already chosen; false (message shown, logged) when it failed.
    bool print(QPrinter& printer, int fromPage = 0, int toPage = 0);
    // The page on screen, as shown (for checks).
    QImage shownPage() const;

    static QList<PreviewDialog*> openPreviews();
    // Closes every open preview of this process; the callers' code after the preview runs on.
    static void closeAll();

private:
    void build();
    void showPage();
    void printClicked();
    QString tr_(const QString& key) const { return translate_ ? translate_(key) : key; }

    Document document_;
    Translate translate_;
    Log log_;
    std::function<void(const QString&)> showMessage_;
    void message(const QString& text);
    int page_ = 0;
    QToolBar* toolBar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* view_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    QAction* export_ = nullptr;
    QImage shown_;
};

} // namespace report
