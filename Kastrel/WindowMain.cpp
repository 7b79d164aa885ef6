#include "WindowMain.h"

#include "ManagerClass.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel* AddLabel(QWidget* parent, QLayout* layout, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    layout->addWidget(label);
    return label;
}
} // namespace

WindowMain::WindowMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KastrelFrm"));
    setWindowTitle(QStringLiteral("Kastrel"));
    resize(1024, 700);
    auto* layout = new QVBoxLayout(this);
    auto* status = new QHBoxLayout;
    status->addStretch();
    AddLabel(this, status, "serverStatusLab", QStringLiteral("Server:"));
    FServerStatusImg = AddLabel(this, status, "serverStatusImg", QString());
    AddLabel(this, status, "sqlStatusLab", QStringLiteral("SQL Server:"));
    FSqlStatusImg = AddLabel(this, status, "sqlStatusImg", QString());
    FServerStatusImg->setFixedWidth(26);
    FSqlStatusImg->setFixedWidth(26);
    layout->addLayout(status);
    layout->addStretch();
    SetServerStatus(false);
    SetSQLStatus(false);
}

bool WindowMain::Ready() const {
    QMutexLocker lock(&FCS);
    return FReady;
}

void WindowMain::SetReady(bool ready) {
    QMutexLocker lock(&FCS);
    FReady = ready;
}

void WindowMain::SetManagerMode(ManagerMode mode) {
    ManagerClass::SetCurrentManagerMode(mode);
    // Leaving driver selection ends it: there is no event to assign any more.
    if (mode != ManagerMode::DriverSelection)
        ManagerClass::SetEventID(-1);
    const char* key =
        mode == ManagerMode::DriverSelection ? "mainTitle_selectionMode" : "mainTitle_freeMode";
    setWindowTitle(ManagerClass::Translate(QLatin1String(key)));
}

void WindowMain::SetMapLocation(double, double, double) {}

void WindowMain::SetBaseObjectMarkerQuery(const QString& query) {
    QMutexLocker lock(&FCS);
    FBaseObjectMarkerQuery = query;
}

QString WindowMain::BaseObjectMarkerQuery() const {
    QMutexLocker lock(&FCS);
    return FBaseObjectMarkerQuery;
}

void WindowMain::SetServerStatus(bool on) {
    ManagerClass::DoLog(on ? QStringLiteral("Connected to server")
                           : QStringLiteral("Disconnected from server"));
    FServerStatus = on;
    FServerStatusImg->setText(on ? QStringLiteral("●") : QStringLiteral("○"));
    FServerStatusImg->setToolTip(ManagerClass::Translate(
        on ? QStringLiteral("serverState_2") : QStringLiteral("serverState_0"), 1));
}

void WindowMain::SetSQLStatus(bool on) {
    FSQLStatus = on;
    FSqlStatusImg->setText(on ? QStringLiteral("●") : QStringLiteral("○"));
    FSqlStatusImg->setToolTip(ManagerClass::Translate(
        on ? QStringLiteral("sqlState_2") : QStringLiteral("sqlState_0"), 1));
}

// Closing only hides the window: a driver selection still open is given up, the manager link
// is closed and stops reconnecting, the background work stops and the driver messages go.
void WindowMain::closeEvent(QCloseEvent* event) {
    event->ignore();
    ManagerClass::DoLog(QStringLiteral("Hiding Kastrel window."));
    hide();
    ManagerClass::CancelDriverSelection();
    ManagerClass::StopConnection();
    Stop();
    DeleteAllMessages();
}

void WindowMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape &&
        ManagerClass::CurrentManagerMode() == ManagerMode::DriverSelection) {
        ManagerClass::CancelDriverSelection();
        return;
    }
    QWidget::keyPressEvent(event);
}
