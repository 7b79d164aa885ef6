#pragma once
// The custom SMS to one contact person: a text of at most 160 characters, typed or taken from
// the station's SMS templates, sent by the monitoring server.

#include "sql/ResultSet.h"

#include <QWidget>

namespace Ui {
class TsendSMSfram;
}
class IOperatorMessages;
class TConnectionsModule;

class TsendSMSfram : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxLength = 160;

    explicit TsendSMSfram(QWidget* parent = nullptr);
    ~TsendSMSfram() override;

    // What the runner fills in before the dialog shows.
    TConnectionsModule* Module = nullptr; // sends the SMS; without one nothing goes out
    IOperatorMessages* Boxes = nullptr;   // what the operator is told
    qint64 ObjectId = 0;
    qint64 EventDescId = 0;
    qint64 EventId = 0;
    QString Phone;
    QString UserName;
    QString UserId;
    QString NoteText;
    QString EventName;
    // 0 modem, 1 HTTP: the index chosen in the (hidden) sender list.
    int Sender = 0;

    // The templates' query (ID, Name, Text) and the sender list ("modem", "HTTP").
    void SetTemplates(const sql::ResultSet& templates);
    void FillSenderList();
    void SetCounter(int left);
    // Sends the SMS; false (and the operator told) when the text is empty.
    bool sendBtnClick();

signals:
    void SendClicked();
    void CancelClicked();

private:
    void smsBodyEdtChange();
    void smsExamplesCmbPropertiesEditValueChanged();
    void smsSenderCmbChange();

    Ui::TsendSMSfram* ui;
    sql::ResultSet Templates;
};
