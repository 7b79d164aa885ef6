#pragma once

#include "ControlStateGroup.h"
#include "ObjectCardTab.h"
#include "ObjectCardState.h"
#include "ObjectEditSession.h"
#include "ObjectMainData.h"
#include "SelectedObject.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <memory>

namespace Ui {
class TObjectFra;
}
class QAbstractButton;
class TSession;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QWheelEvent;
struct TSharingBox;

class IObjectServer;
class TEventDescriptionsTab;

// The object card: one row of `objects` (a subgroup of a guarded object) on fifteen pages, and
// its edit. The operator's changes are collected by the card's edit session and written in one
// short transaction at Apply; the server is told of each save.
class TObjectFra : public QWidget, public IObjectCardState, public IObjectCard {
    Q_OBJECT
public:
    // The session's operator's rights decide what the card lets him change.
    explicit TObjectFra(const TSession& session, QWidget* parent = nullptr);
    ~TObjectFra() override;

    // Where the card reads and writes (the main connection).
    void SetConnection(sql::Connection* db) { FSession.SetConnection(db); }
    // Whom a saved object is told to; the card saves nothing while there is no server link to
    // tell it over.
    void SetServer(IObjectServer* server) { FServer = server; }
    IObjectServer* Server() const override { return FServer; }
    TObjectEditSession& Session() override { return FSession; }
    const TObjectEditSession& Session() const { return FSession; }
    // The events page's descriptions (their template dialogs are connected by the program).
    TEventDescriptionsTab* EventDescriptions() const { return FEventDescriptions; }

    // IObjectCardState: an edit is under way.
    bool Editing() const override { return EditMode(); }

    // Shows the row with the id, or a new row from the number parts when the id is empty (the
    // object id and the subgroup in decimal, as the number dialogs give them).
    // While an edit holds changes the operator is asked first; False when the card stays.
    bool ShowObjectFrm(const QString& id, bool readOnly, const QString& receiverNr = {},
                       const QString& lineNr = {}, const QString& objectId = {},
                       const QString& subgroup = {}, const QString& mainSubId = {}, int = 0);
    // An edit with changes: save them (Yes) or keep the card as it is (No). True when nothing
    // is left to lose.
    bool ConfirmLeave();
    // A dictionary changed: the lists the card chooses from are read again (once they have been
    // read) and show the row's values, an edit's changes included.
    void RefreshLookups();

    // ---- the edit ----
    // Every handler that changes data calls it first; False while editing is not allowed.
    bool BeginEdit() override;
    bool EditMode() const override { return FSession.Editing(); }
    bool IsModified() const override { return FModified; }
    void SetModified(bool value);
    bool SaveChanges();
    // Apply: True when the edit was saved. An automatic press tells the operator nothing.
    bool ApplyBtnClick(bool automatic = false);
    void CancelBtnClick();
    // "Restart_" and the reconnection: the pending edit is applied when Apply is live.
    void ApplyPending();
    // After a reconnection: the pages' buttons follow their lists again and the edit goes on
    // with the operator's values.
    void RestartEdit();
    // Another operator saved an object: the card reads it anew when it shows that object and
    // holds no edit of its own.
    void ObjectChangedElsewhere(qint64 objectId);
    // A page becomes the active one (nullptr: after showing an object or a Cancel).
    void ObjectPageControlChange(QWidget* sender = nullptr);
    void SetLoading(bool loading) override { Loading = loading; }
    bool IsLoading() const override { return Loading; }
    bool IsReadOnlyCard() const override { return ReadOnlyCard; }
    const TSession& Operator() const override { return FOperator; }
    // The buttons that follow the pages' lists (contact persons, descriptions, group names),
    // after a reconnection.
    void ObjectFraAllBtnsRefresh();
    void StoreNotesText();
    void LoadNotesText();
    // The wheel over the active page: the page's own scrolling, or the main page's scroll box;
    // True when taken.
    bool OfferWheel(QWheelEvent* wheel);

    // State read and set by the object list and the main window.
    bool Loading = false;
    bool SuppressEdit = false;
    bool EditBlocked = false;
    bool ReadOnlyCard = false;
    bool IsMainSubgroup = false;
    bool Applying = false;
    bool EditFinished = false;
    QString ObjectIdText;
    QString LastObjectId;

    // ---- which controls may be used (control state groups) ----
    // The groups over the card's pages, built with the card.
    TControlStateGroup* ControlStates() const override { return FControlStates.get(); }
    // Read-only card, main subgroup or subgroup, and the pages' sharing boxes.
    void SetStates(bool readOnly);
    // Every group switched on again (the log-off leaves the card for the next operator).
    void EnableAllControlGroups(TControlStateGroup* group = nullptr);
    static void SetButtonState(QAbstractButton* button, bool enabled, bool forced);

    // ---- the main data page ----
    // The internal receiver and line editors are live only while the number holds a wildcard.
    void UpdateInternalNumberEditors(bool typed = false);
    // The three state boxes side by side across their group.
    void LayoutStateBoxes();
    // The state boxes for the row's states (the object status refresh passes newer ones).
    void FillStateBoxes(const TObjectStateInput& states);
    // The station changed its state names or colours: read again, and the shown row's boxes
    // painted with them.
    void ReloadStateTexts();
    // Coordinates typed and not yet stored are checked and stored; False when one is refused
    // (the operator is told and the stored value shown again).
    bool CommitCoordinates();
    // The card's editors with the columns of the row they edit.
    QList<QPair<QWidget*, QString>> BoundControls() const;
    TObjectTypesPart& Types() { return FTypes; }
    bool TypesChanged = false;

    QTabWidget* ObjectPageControl() const;
    QWidget* ObjectCardButtonsPnl() const;
    Ui::TObjectFra* Form() const { return ui; }

signals:
    // After each successful Apply: the saved row, for the object list.
    void ObjectSaved(const TSelectedObject& saved);
    // The object list is read again (after a save or a dropped new row).
    void RefreshListRequested();
    // The desk around an edit: False when it starts, True when it ends.
    void DeskEnableRequested(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Init();
    // Puts a page's contents below whatever the page already holds (its sharing box).
    void AddTab(QWidget* page, TObjectCardTab* tab);
    // A page's contents (a page may hold several, e.g. a picture list and the links).
    QList<TObjectCardTab*> TabsOf(const QWidget* page) const;
    void EditObject(const QString& id);
    void AddNewObject(const QString& receiverNr, const QString& lineNr, const QString& objectId,
                      const QString& subgroup, const QString& mainSubId);
    void BindEditors();
    void FillEditors();
    // The main data page (ObjectMainDataTab.cpp).
    void InitMainDataTab();
    void OpenLookups();
    static TObjectStateInput StateInputOf(const TObjectRow& row);
    void FillMainData();
    void FillLookups();
    void BindNumberEditors();
    void BindLookups();
    void BindCoordinates();
    void BindSharingBoxes();
    void TakeValue(const QString& field, const QVariant& value);
    void LookupActivated(QComboBox* combo, const QString& field);
    void SharingBoxClicked(const TSharingBox& sharing, bool checked);
    void TypesCmbChange();
    bool CommitCoordinate(QLineEdit* editor, bool latitude);
    void ShowCoordinates();
    int GpsFormat() const;
    void ShowInstallerPhone();
    // SetStates and the permission pass for the row shown.
    void RefreshStates();
    void EndEdit();
    void SendNotices(const TObjectSaved& saved);
    void ShowInvalid(const TObjectInvalid& invalid);
    bool Refuse(const TObjectRefusal& refusal);
    QWidget* Page(const QString& name) const;
    void UpdateButtons();

    Ui::TObjectFra* ui;
    const TSession& FOperator;
    TObjectEditSession FSession;
    IObjectServer* FServer = nullptr;
    std::unique_ptr<TControlStateGroup> FControlStates;
    TObjectTypesPart FTypes;
    TObjectStateTexts FStateTexts;
    // The lookup lists, read once.
    bool FLookupsOpen = false;
    bool FSubdivisionsOpen = false;
    sql::ResultSet FStreets;
    sql::ResultSet FInstallers;
    bool FLatitudeTyped = false;
    bool FLongitudeTyped = false;
    bool FModified = false;
    bool FNotesLoaded = false;
    // The pages' contents, in page order.
    QList<TObjectCardTab*> FTabs;
    TEventDescriptionsTab* FEventDescriptions = nullptr;
};
