#pragma once
// The settings dialog: edits a copy of the settings record that the caller owns.

#include "ManagerConfig.h"
#include "MapProviders.h"

#include <QDialog>

#include <memory>

class ManagerContext;
class Questions;

namespace Ui {
class SettingsFrm;
}

// What Save checks outside the dialog: the manager server answers, the database opens; and the
// database servers the network offers. Handed in, so that a test answers in their place.
class SettingsProbes {
public:
    virtual ~SettingsProbes() = default;
    virtual bool ServerProbe(const QString& host, quint16 port) = 0;
    virtual bool DatabaseProbe(const QString& server, const QString& user,
                               const QString& password) = 0;
    virtual QStringList ListSqlServers() = 0;
};

class SettingsFrm : public QDialog {
    Q_OBJECT
public:
    // Without `probes` the dialog probes the network and the database itself; without
    // `questions` it asks with message boxes.
    explicit SettingsFrm(ManagerContext& context, SettingsProbes* probes = nullptr,
                         Questions* questions = nullptr, QWidget* parent = nullptr);
    ~SettingsFrm() override;

    static const QList<MapProviderComboItem>& MapProviders();

    // Shows `config` for editing; Save writes the changes into it. The record must outlive
    // the dialog.
    void SetDataSource(ManagerConfig* config);

    Ui::SettingsFrm& Form() { return *ui; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Save();
    bool CheckServer();
    bool CheckDatabase();
    void FillElementLists();
    void WriteBack();

    ManagerContext& FContext;
    std::unique_ptr<SettingsProbes> FOwnProbes;
    SettingsProbes* FProbes;
    std::unique_ptr<Questions> FOwnQuestions;
    Questions* FQuestions;
    std::unique_ptr<Ui::SettingsFrm> ui;
    ManagerConfig* FConfig = nullptr;
    QString FInitialIP;
    uint16_t FInitialPort = 0;
    bool FServersListed = false;
    Qt::CheckState FPressedCheck = Qt::PartiallyChecked; // of the element line last pressed
};
