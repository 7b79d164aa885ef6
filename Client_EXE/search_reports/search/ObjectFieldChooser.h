#pragma once

#include "ColumnLayout.h"

#include <QGroupBox>
#include <QHash>
#include <QStringList>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QSpinBox;
class QToolButton;

// One field chooser of the object search: the offered fields on the left, the chosen ones on
// the right, four move buttons between them, and a box for the width of the clicked field.
// Each item shows the translation of its field name; the widths live with the chooser, so a
// width changed here is the width that is stored.
class TObjectFieldChooser : public QGroupBox {
    Q_OBJECT
public:
    // Component names: the group box, both lists, the width box with its spin edit, and the
    // number of the first of the four buttons ("SpeedButton1" ...).
    struct TNames {
        QString Box, Items, Selected, Params, Width;
        int FirstButton = 1;
    };
    TObjectFieldChooser(const TNames& names, int minWidth, int maxWidth, bool widthShown,
                        QWidget* parent = nullptr);

    // Fills both lists: every offered field in order (with its width), then the fields named in
    // `chosen` move to the chosen list in that order. `kept` entries are stored back but not
    // offered.
    void Build(const QList<TTmpObject>& offered, const QStringList& chosen,
               const QList<TTmpObject>& kept = {});
    void Clear();
    // The offered fields with their current widths, then the kept ones.
    QList<TTmpObject> Fields() const;
    QStringList Chosen() const;
    // The stored forms: every field with its width; the chosen ones with width 0.
    QString AllText() const;
    QString ChosenText() const;
    int Width(const QString& field) const { return FWidths.value(field, -1); }
    bool Has(const QString& field) const { return FWidths.contains(field); }
    void SetWidth(const QString& field, int width);

    void MoveSelected();
    void MoveAll();
    void ReturnSelected();
    void ReturnAll();
    // Swaps two chosen items (drag over another item).
    void SwapChosen(int from, int to);
    // The width box shows the item (name and width); none disables it.
    void ShowItem(QListWidgetItem* item);

    QListWidget* Items = nullptr;
    QListWidget* Selected = nullptr;
    QGroupBox* Params = nullptr;
    QLabel* NameLab = nullptr;
    QSpinBox* WidthSpn = nullptr;

signals:
    // After every move between the lists.
    void Moved();
    void Swapped(const QString& first, const QString& second);
    void WidthChanged(const QString& field, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidgetItem* NewItem(const QString& field) const;
    void Move(QListWidget* from, QListWidget* to, bool all);
    QToolButton* Button(int number, const QString& text);

    QStringList FOrder; // offered fields in their order
    QList<TTmpObject> FKept;
    QHash<QString, int> FWidths;
    QString FShownField;
    int FDragRow = -1;
};
