#pragma once

#include <QFrame>

class QHBoxLayout;
class QPushButton;

// The row of buttons under a page's list (New, Change, Delete…). Each button carries the name
// the card's control groups find it by and, when given, the tag that groups it with the row's
// other buttons of that tag (New alone may be on while Change and Delete are off). The buttons
// keep to the left; Finish puts the stretch after the last one.
class TPageButtonRow : public QFrame {
public:
    TPageButtonRow(const QString& name, QWidget* parent, const QMargins& margins = {0, 2, 0, 0});
    // A button at the row's end; tag 0 leaves it out of the tag groups.
    QPushButton* Add(const char* name, const QString& caption, int tag = 0);
    QHBoxLayout* Row() const { return FRow; }
    void Finish();

private:
    QHBoxLayout* FRow;
};
