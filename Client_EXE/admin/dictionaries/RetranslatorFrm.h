#pragma once

#include <QDialog>
#include <QVariant>

namespace sql {
class Connection;
}
namespace Ui {
class RetranslatorFrm;
}
class IOperatorMessages;

// The editor of one retranslator: its name and its number, one hexadecimal digit 0 to F
// (unique among the retranslators). OK, enabled once something changed, writes the entry
// (one statement); Cancel and the close box ask first when something was changed.
class TRetranslatorFrm : public QDialog {
    Q_OBJECT
public:
    TRetranslatorFrm(sql::Connection& db, IOperatorMessages* boxes, QWidget* parent = nullptr);
    ~TRetranslatorFrm() override;

    // Shows the retranslator with this number, or a new one (number 1) for a null number.
    // sql::Error passes.
    void Open(const QVariant& number);
    // Types the number as the operator does: hexadecimal text, anything else is 1.
    void TypeNumber(const QString& text);
    bool IsChanged() const { return FChanged; }
    bool IsStored() const { return FStored; }

    bool OkBtnClick();
    void CancelBtnClick();
    void reject() override;

    Ui::RetranslatorFrm* ui;

private:
    bool Save();
    // Asks the question when something was changed; True when the window may close.
    bool MayClose(const QString& question);
    void Close(const QString& question);
    void MarkChanged();
    void Tell(const QString& key);

    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    QVariant FNumber; // the stored entry's number; null for a new one
    bool FChanged = false;
    bool FStored = false;
    bool FLoading = false;
    bool FClosing = false;
};
