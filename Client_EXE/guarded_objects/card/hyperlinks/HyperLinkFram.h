#pragma once

#include "DialogRunner.h"
#include "LinkOpener.h"
#include "ObjectCardTab.h"
#include "TableEditFrm.h"

#include <memory>

class THyperLinksPart;

namespace Ui {
class HyperLinkFram;
}

// The object row's hyperlinks on a page of the card: a list of the links' names, a button that
// opens the chosen one and one that edits them in the table editor. The frames of the pictures
// and the notes pages list the main subgroup's links when the page's sharing column says the
// subgroup uses them; the links are changed only in the row's own list, within the card's edit.
class ThyperLinkFram : public TObjectCardTab, private ITableEditSubTable {
    Q_OBJECT
public:
    // name: the component name; sharingColumn: the row's "use the main subgroup's data" column
    // for the page; keeper: the frame whose links (and edit part) this one shows as well
    // (nullptr: the frame keeps them and registers them with the card's edit).
    ThyperLinkFram(IObjectCard& card, const QString& name, const QString& sharingColumn,
                   ThyperLinkFram* keeper = nullptr);
    ~ThyperLinkFram() override;

    // Where links go and how the editor is shown (the desktop and the modal loop when none).
    void SetServices(ILinkOpener* opener, IDialogRunner<TTableEditFrm>* editor);

    // The row whose links are listed (0: none).
    void SetObject(qint64 id);
    qint64 ShownObject() const { return FObjectId; }
    // Shows or hides the edit button.
    void SetEditable(bool value);
    // The list read again: a chosen link that is gone is no longer chosen; with none chosen
    // the first is.
    void Reload();
    // The chosen link's key (0: none).
    qint64 ChosenLink() const { return FChosen; }
    void previewFBtClick();
    // The links edited in the table editor, as part of the card's edit.
    void ChangeBt6Click();
    THyperLinksPart& Part() const { return *FPart; }

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;

private:
    void SubTable(TTableEditFrm& editor) override;
    // The id shown and the edit button, from the row and the sharing column.
    void Bind();
    bool OwnData() const;
    bool MayChange() const;
    void Choose(int index);

    Ui::HyperLinkFram* ui;
    QString FSharingColumn;
    std::shared_ptr<THyperLinksPart> FPart;
    bool FKeeper;
    TDesktopLinkOpener FDesktop;
    ILinkOpener* FOpener = &FDesktop;
    IDialogRunner<TTableEditFrm>* FEditorRunner = nullptr;
    qint64 FObjectId = 0;
    bool FOwn = true;
    TTableEditRows FListed;
    qint64 FChosen = 0;
    bool FBoxConnected = false;
};
