#pragma once

#include <QSize>
#include <QString>

class QLabel;

// The size a picture takes in a box: scaled by the smaller of the two ratios (the height's on
// a tie), so that one side touches the box; a zero size is left as it is.
QSize FitPictureSize(const QSize& picture, int boxWidth, int boxHeight);
// Sizes the label showing a picture that way.
void FitPictureToBox(QLabel* control, int boxWidth, int boxHeight);

class TWindowHandler {
public:
    // Closes the first top-level window of ours whose class name contains the text.
    static bool CloseWindowByClassPart(const QString& text);
};
