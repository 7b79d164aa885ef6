#pragma once

#include "WaitFrm.h"
#include "WindowTitleHandler.h"

#include <QApplication>

// The wait window and the hourglass while a report's pages are made; the work runs on this
// thread, so the window is shown once before it starts.
class TReportWait {
public:
    explicit TReportWait(QWidget* parent) : Wait(parent) {
        if (WindowTitleHandler)
            WindowTitleHandler->RegisterForm(&Wait);
        Wait.show();
        QCoreApplication::processEvents();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TReportWait() {
        QApplication::restoreOverrideCursor();
        Wait.close();
        if (WindowTitleHandler)
            WindowTitleHandler->UnregisterForm(&Wait);
    }
    TReportWait(const TReportWait&) = delete;
    TReportWait& operator=(const TReportWait&) = delete;

private:
    TWaitFrm Wait;
};
