#pragma once
// The map browser of the program: Qt WebEngine showing the monitoring server's map page. The
// page's console lines go to the program log as "[Map] " lines.

#include "MapControl.h"

#include <QPointer>

class QWebEngineProfile;
class QWebEngineView;

// Chromium's sandbox cannot start for the root user: the web processes are then started
// without it. To be called before the application object is made; does nothing for any other
// user.
void PrepareWebEngineProcess();

class TWebMapControl final : public IMapControl {
public:
    TWebMapControl();
    ~TWebMapControl() override;

    QWidget* View() override;
    void LoadPage(const QString& address) override;
    QString Address() const override { return FAddress; }
    QImage Snapshot() override;

private:
    // Nothing of the page is kept on disk between runs.
    QWebEngineProfile* FProfile;
    QPointer<QWebEngineView> FView;
    QString FAddress;
};

class TWebMapControlFactory final : public IMapControlFactory {
public:
    std::unique_ptr<IMapControl> CreateMapControl() override;
};
