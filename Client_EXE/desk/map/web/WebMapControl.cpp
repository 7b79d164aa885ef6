/*
 * Shows the map page in a Qt WebEngine view. The factory prepares the process environment first
 * and then makes the control, which builds a profile, a view and a page that belongs to the view
 * and uses the profile.
 */
#include "WebMapControl.h"

#include "ProgramLog.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

namespace {
class TMapPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Script messages of the page go to the program's log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        ProgramLog(QStringLiteral("[Map] ") + message);
    }
};
} // namespace

void PrepareWebEngineProcess() {
    // Chromium refuses to start as root with its sandbox on. The variable must be set before the
    // engine starts; a value already there is kept.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// A profile made without a storage name keeps its data in memory only.
TWebMapControl::TWebMapControl() : FProfile(new QWebEngineProfile), FView(new QWebEngineView) {
    FView->setObjectName(QStringLiteral("MapView"));
    FView->setPage(new TMapPage(FProfile, FView));
}

TWebMapControl::~TWebMapControl() {
    // The page goes with its view, before the profile it uses.
    delete FView.data();
    delete FProfile;
}

QWidget* TWebMapControl::View() {
    return FView;
}

void TWebMapControl::LoadPage(const QString& address) {
    FAddress = address;
    // The program's own "blank:about" is turned into the address the engine knows, while FAddress
    // keeps the form the caller gave.
    FView->setUrl(address == BlankMapAddress() ? QUrl(QStringLiteral("about:blank"))
                                               : QUrl(address));
}

QImage TWebMapControl::Snapshot() {
    return FView->grab().toImage();
}

std::unique_ptr<IMapControl> TWebMapControlFactory::CreateMapControl() {
    PrepareWebEngineProcess();
    return std::make_unique<TWebMapControl>();
}
