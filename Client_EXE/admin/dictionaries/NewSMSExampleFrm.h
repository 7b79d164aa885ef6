#pragma once

#include <QDialog>
#include <QVariant>

namespace sql {
class Connection;
}
namespace Ui {
class NewSMSExampleFrm;
}
class IOperatorMessages;

// The editor of one SMS template: its name and a text of at most MaxLength characters, with
// the count of characters left. The template is written by OK (one statement); Cancel and the
// close box ask first when something was changed.
class TNewSMSExampleFrm : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxLength = 160;

    TNewSMSExampleFrm(sql::Connection& db, IOperatorMessages* boxes, QWidget* parent = nullptr);
    ~TNewSMSExampleFrm() override;

    // Shows the template with this id, or an empty one for a null id. sql::Error passes.
    void Open(const QVariant& id);
    QVariant Id() const { return FId; }
    bool IsChanged() const { return FChanged; }
    // A template was written while the editor was open.
    bool IsStored() const { return FStored; }

    // Writes the template and closes; False (the operator told why) keeps the editor open.
    bool OkBtnClick();
    void CancelBtnClick();
    // The close box and Escape: as Cancel.
    void reject() override;

    Ui::NewSMSExampleFrm* ui;

private:
    bool Save();
    // Cancel's question; True when the editor may close.
    bool MayClose();
    void TextChanged();
    void Tell(const QString& text);

    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    QVariant FId;
    bool FChanged = false;
    bool FStored = false;
    bool FLoading = false;
    bool FClosing = false;
};
