#pragma once
// The About box: the program's icon and a table of information rows (name, value, link) the
// operator can copy. Its texts are shown as designed, not translated.

#include "AboutDialog.h"
#include "DialogRunner.h"

#include <QDialog>

namespace Ui {
class TaboutFr2;
}
class QMenu;

// The program's version: the build's major, minor, release and build numbers joined by ".";
// empty when the build carries no version.
QString GetProgramVersionText();
// The same for a version text of the build ("1.2", "1.2.3", "1.2.3.4"): four parts, the
// missing ones 0; empty when the text holds no version.
QString ProgramVersionText(const QString& buildVersion);

class TaboutFr2 : public QDialog {
    Q_OBJECT
public:
    explicit TaboutFr2(QWidget* parent = nullptr);
    ~TaboutFr2() override;

    // The maker's line, copied for the last row.
    static QString CompanyLine();
    // What "Copy single" copies for the row: its name, " : " and its value (the company line
    // for the last row).
    QString RowText(int row) const;
    // What "Copy all" copies: every row but the last two, each ending with a line break.
    QString AllRowsText() const;
    // Both put their text on the clipboard.
    void CopySingle(int row);
    void CopyAll();
    QMenu* RowsMenu() const { return FMenu; }

    Ui::TaboutFr2* ui;

private:
    void AddRow(const QString& name, const QString& value, const QString& link = QString());
    void OpenLink(int row, int column);

    QMenu* FMenu;
    int FMenuRow = -1;
};

// The box as the Help menu opens it, run with the runner given (its modal loop when none); it
// is freed afterwards, also when it fails.
class TAboutRunner : public IAboutDialog {
public:
    explicit TAboutRunner(IDialogRunner<TaboutFr2>* dialogs = nullptr)
        : FDialogs(dialogs ? *dialogs : ModalDialogRunner<TaboutFr2>()) {}
    void ShowAbout() override;
    IDialogRunner<TaboutFr2>* Dialogs() const { return &FDialogs; }

private:
    IDialogRunner<TaboutFr2>& FDialogs;
};
