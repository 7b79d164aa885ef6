#pragma once

#include "ObjectCardTab.h"

#include <QTimer>

class QPushButton;
class QStandardItemModel;
class QTableView;

// The grids of the notes and history pages: the card's colours for the chosen and the odd
// rows, whole rows chosen, nothing edited in place.
QTableView* NewObjectCardGrid(const QString& name, QWidget* parent);

// The object card's object-notes page: the notes the operators entered for the object itself
// (not for one of its events), newest first. New sends the note to the server, which writes it
// as an event of the object-note kind; the list is read again shortly after, until the note
// shows. Notes are no part of the card's edit: nothing waits for Apply.
class TObjectNotesTab : public TObjectCardTab {
    Q_OBJECT
public:
    explicit TObjectNotesTab(IObjectCard& card, QWidget* parent = nullptr);

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;

    // New (NewBt6): asks for the note and sends it.
    void NewBt6Click();

    // How long the list waits for the server before it reads the notes again, and how often it
    // reads them while the sent note has not come.
    static constexpr int ReloadPauseMs = 500;
    static constexpr int ReloadTries = 6;

private:
    void Reload();
    void AwaitedReload();

    QTableView* FGrid;
    QStandardItemModel* FModel;
    QPushButton* FNewBtn;
    QTimer FReloadTimer;
    QString FAwaited; // the text of the note sent last, until the list shows it
    qint64 FAwaitedObject = 0;
    int FTriesLeft = 0;
};
