#pragma once
// The settings dialog: edits a copy of the settings record that the caller owns.

#include "ManagerConfig.h"
#include "MapProviders.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class SettingsFrm;
}

class SettingsFrm : public QDialog {
    Q_OBJECT
public:
    explicit SettingsFrm(QWidget* parent = nullptr);
    ~SettingsFrm() override;

    static const QList<MapProviderComboItem>& MapProviders();

    // Shows `config` for editing; Save writes the changes into it. The record must outlive
    // the dialog.
    void SetDataSource(ManagerConfig* config);

    // The outside effects of Save, replaceable for tests.
    std::function<bool(const QString& host, quint16 port)> ServerProbe;
    std::function<bool(const QString& server, const QString& user, const QString& password)>
        DatabaseProbe;
    std::function<void(const QString& text, const QString& caption)> ShowError;
    std::function<bool(const QString& text, const QString& caption)> AskYesNo;
    std::function<QStringList()> ListSqlServers;

    Ui::SettingsFrm& Form() { return *ui; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Save();
    bool CheckServer();
    bool CheckDatabase();
    void FillElementLists();
    void WriteBack();

    std::unique_ptr<Ui::SettingsFrm> ui;
    ManagerConfig* FConfig = nullptr;
    QString FInitialIP;
    uint16_t FInitialPort = 0;
    bool FServersListed = false;
    Qt::CheckState FPressedCheck = Qt::PartiallyChecked; // of the element line last pressed
};
