#pragma once
// The station's options dialog: pages of settings rows built from the settings table, the
// colours, the language and crash-report choices and the lists of the drivers' terminals. It
// edits what it read; OK (or Yes to the close question) writes every change in one transaction
// and a refused or failed save keeps the dialog open with the changes.

#include "OptionsData.h"
#include "SettingControls.h"

#include <QDialog>
#include <QMap>
#include <QSet>

namespace Ui {
class TOptionsFrm;
}
class IOperatorMessages;
class ILanguageSetting;
class QListWidget;
class QLineEdit;
class QPushButton;

// What the operator may do in the dialog.
struct TOptionsRights {
    bool SeeConfiguration = false;          // code 0: the event, sound and general pages
    bool ChangeConfiguration = false;       // code 1
    bool ChangeDriverReactionTimes = false; // code 24
};

// The general page's choices.
struct TOptionsGeneral {
    QStringList Languages;
    QString CurrentLanguage;
    ILanguageSetting* LanguageSetting = nullptr;
    bool CrashReportUpload = false;
};

class TOptionsFrm : public QDialog {
    Q_OBJECT
public:
    TOptionsFrm(TOptionsData& data, const TSettingLookups& lookups, const TOptionsRights& rights,
                const TOptionsGeneral& general, IOperatorMessages* boxes,
                QWidget* parent = nullptr);
    ~TOptionsFrm() override;

    // Fills every control from the data as read and applies the rights; the dialog is then
    // unchanged.
    void FormShow();
    // Writes the changes; false (the operator told why) when an entry is refused or the
    // database failed, and nothing is stored then.
    bool SaveSettings();

    void OkBtnClick();
    void CancelBtnClick();
    void reject() override;

    bool Modified() const { return FModified; }
    // After a save: the titles whose rows were written (lower case), and whether the drivers'
    // lists changed.
    const QSet<QString>& SavedTitles() const { return FSavedTitles; }
    bool DriverListsChanged() const { return FDriverListsChanged; }
    bool Stored() const { return FStored; }
    bool CrashReportUpload() const;

    QWidget* Control(const QString& name) const;
    QWidget* Page(TSettingPage page) const;

    Ui::TOptionsFrm* ui;

private:
    void BuildPages();
    void BuildGeneralPage(QWidget* page);
    void BuildTerminalList(class QFormLayout* form, TTerminalList& list, int number,
                           const char* editName, const char* keyPrefix);
    void ShowList(int number);
    void SetModified() { FModified = true; }
    void ControlChanged();
    void ApplyDependencies();
    bool RowEnabled(const TSettingRow& row) const;
    bool RightAllows(TSettingRight right) const;
    void SetBtnClick();
    // The changed rows as they would be stored; false with the first refusal.
    bool ChangedRows(QMap<QString, TSettingCells>& changed, QString& problem) const;
    void AskToSave();

    TOptionsData& FData;
    TSettingLookups FLookups;
    TOptionsRights FRights;
    TOptionsGeneral FGeneral;
    IOperatorMessages* FBoxes;
    QMap<QString, QWidget*> FControls;    // by control name
    QMap<QString, QVariant> FShownAtLoad; // by control name
    QList<QListWidget*> FListGrids;
    bool FModified = false;
    bool FLoading = true;
    bool FDriverListsChanged = false;
    bool FStored = false;
    QSet<QString> FSavedTitles;
};
