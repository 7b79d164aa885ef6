#pragma once
// The custom SMS dialog of the event card's contacts menu.

#include <QDialog>

namespace Ui {
class TsendSMSfrm;
}
namespace sql {
class Connection;
}
class IOperatorMessages;
class TConnectionsModule;
class TsendSMSfram;

class TsendSMSfrm : public QDialog {
    Q_OBJECT
public:
    explicit TsendSMSfrm(QWidget* parent = nullptr);
    ~TsendSMSfrm() override;

    TsendSMSfram* Frame() const;

private:
    void sendSMSfram1sendBtnClick();
    void sendSMSfram1cancelBtnClick();

    Ui::TsendSMSfrm* ui;
};

// Runs the dialog for one contact person of the open event; the templates are read on db, the
// SMS goes out on the module's server link. The note the server records says who sent the SMS
// to whom.
void ShowSendSMS(sql::Connection* db, TConnectionsModule* module, qint64 objectId,
                 qint64 eventDescId, const QString& phone, const QString& eventName, qint64 eventId,
                 const QString& personName, const QString& userId, const QString& userName,
                 IOperatorMessages* boxes, QWidget* owner = nullptr);
