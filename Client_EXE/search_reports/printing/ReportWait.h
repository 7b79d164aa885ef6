#pragma once

#include "WaitFrm.h"

#include <QApplication>

// The wait window and the hourglass while a report's pages are made; the work runs on this
// thread, so the window is shown once before it starts.
class TReportWait {
public:
    explicit TReportWait(QWidget* parent) : Wait(parent) {
        Wait.show();
        QCoreApplication::processEvents();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TReportWait() {
        QApplication::restoreOverrideCursor();
        Wait.close();
    }
    TReportWait(const TReportWait&) = delete;
    TReportWait& operator=(const TReportWait&) = delete;

private:
    TWaitFrm Wait;
};
