#pragma once
// Printing from the object list and card: the print options of the object card report, and
// the card's long notes on the printer.

#include <QDialog>

namespace sql {
class Connection;
}
class IOperatorMessages;
class QCheckBox;
class QPrinter;
class QTextEdit;
class TReportDataModule;
class TSession;
struct TObjectCardSections;

namespace Ui {
class TPrintOptionsFrm;
}

// Which sections of the object card report are printed; the choice is the operator's own and
// is kept between uses. OK previews the report of the object shown in the card.
class TPrintOptionsFrm : public QDialog {
    Q_OBJECT
public:
    // The choices are the session's operator's; the session knows the preview is open.
    // OK previews with the report data module.
    TPrintOptionsFrm(TSession& session, TReportDataModule& reports, QWidget* parent = nullptr);
    ~TPrintOptionsFrm() override;

    // The object whose card is printed (objects.id of the subgroup shown).
    qint64 ObjectId = 0;
    // Where the operator's choices are kept (the main connection); without one reading or
    // storing them fails with sql::Error.
    sql::Connection* Connection = nullptr;

    // Each box from the operator's setting, where one is stored.
    void LoadOptions();
    void StoreOptions() const;
    TObjectCardSections Sections() const;
    void OkBtnClick();
    void CorrespondingPersonsChkClick();
    Ui::TPrintOptionsFrm* Form() const { return ui; }

    // A box and its operator setting, in the order of the dialog.
    struct TOption {
        const char* Box;
        const char* Setting;
    };
    static const QList<TOption>& Options();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCheckBox* Box(const TOption& option) const;

    TSession& FSession;
    TReportDataModule& FReports;
    Ui::TPrintOptionsFrm* ui;
};

// Shows the print options for the object; true when the report was previewed.
bool ShowPrintOptions(TSession& session, TReportDataModule& reports, qint64 objectId,
                      QWidget* parent = nullptr);

// The card's long notes on the default printer (or the one given), 3.17 cm at the sides and
// 2.54 cm at the top and bottom, one copy. False when they could not be printed (the operator
// was told).
bool PrintNotes(QTextEdit* richEdit, QPrinter* printer = nullptr,
                IOperatorMessages* boxes = nullptr);
// Margins in centimetres (unit kind 2) or inches (any other non-zero kind); kind 0 keeps the
// printer's own margins.
bool PrintRichEdit(QTextEdit* richEdit, int unitKind, int copies, double left, double right,
                   double top, double bottom, QPrinter* printer = nullptr,
                   IOperatorMessages* boxes = nullptr);
// The notes page's Print button: asks first; with no notes, says so.
void NotesPrintBtnClick(QTextEdit* richEdit, QWidget* owner, IOperatorMessages* boxes);
