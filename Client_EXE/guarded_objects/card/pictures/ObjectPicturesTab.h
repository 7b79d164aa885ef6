#pragma once
// The pictures page of the object card: one picture of the row at a time, chosen by its name;
// pictures added, replaced, deleted and the default marked in the card's edit and written by
// Apply. The preview shows the chosen picture large.

#include "ObjectCardTab.h"
#include "ObjectImageFrm.h"
#include "ObjectPicturesPart.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

class TObjectPicturesTab : public TObjectCardTab {
    Q_OBJECT
public:
    explicit TObjectPicturesTab(IObjectCard& card, QWidget* parent = nullptr);

    // Who runs the picture window and where files are picked (the program's unless others are
    // handed in).
    void SetDialogs(IDialogRunner<TObjectImageFrm>* dialogs);
    void SetPictureFiles(IPictureFiles* files);
    TObjectPicturesPart& Part() { return FPart; }

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;
    void AnyPageChanged() override { ButtonsRefresh(); }
    // Preview, default, change and delete only with a picture to act on, and only while the
    // page's groups allow them.
    void ButtonsRefresh() override;

    // The picture whose name the combo shows (0: none).
    qint64 CurrentKey() const;
    void SelectPicture(qint64 key);

    void NewBt2Click();
    void ChangeBt2Click();
    void DeleteBt2Click();
    void SetAsDefaultBtnClick();
    void PreviewBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The combo from the pictures as they stand, the picture with `key` chosen (0: the default).
    void FillList(qint64 key);
    // The chosen picture into the control, fitted into the box.
    void FixImageSize();
    void FitImage();
    qint64 RowId() const;
    bool GroupsAllow(const QWidget* control) const;

    TObjectPicturesPart FPart;
    IDialogRunner<TObjectImageFrm>* FDialogs;
    IPictureFiles* FFiles;
    QComboBox* FList;
    QScrollArea* FBox;
    QLabel* FImage;
    QPushButton* FPreview;
    QPushButton* FDefault;
    QPushButton* FNew;
    QPushButton* FChange;
    QPushButton* FDelete;
};
