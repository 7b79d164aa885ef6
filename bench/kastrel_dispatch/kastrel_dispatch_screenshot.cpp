// Writes pictures of the dispatch window against the two stand-ins on a demo station: in free
// work with one driver on his way to an alarm (kastrel-dispatch-free.png), and opened to pick a
// driver for another alarm, its region's drivers first and the map on the object and its
// nearest drivers (kastrel-dispatch-selection.png), and back in free work with the active
// events listed, one driver's time-out put aside in the message strip and another driver's
// report of a finished event in its popup (kastrel-dispatch-messages.png). docs/screenshots
// holds them.
//
//   kastrel_dispatch_screenshot [DIR]
#include "DispatchScene.h"
#include "DriverTable.h"
#include "ManagerServer.h"
#include "MapControl.h"
#include "ResultSetModel.h"
#include "TileLoader.h"
#include "UserMessageItem.h"

#include <QApplication>
#include <QPainter>
#include <QTableView>
#include <QWindow>

#include <cstdio>

namespace {

using dispatch_scene::WaitFor;

bool WaitForTiles(MapControl& map) {
    return WaitFor(
        [&map] {
            map.MainMap()->repaint();
            return map.MainMap()->Loader().RequestsInFlight() == 0 &&
                   map.MainMap()->MissingTiles() == 0;
        },
        20000);
}

void Save(QWidget* window, const QDir& out, const char* name) {
    const QString file = out.filePath(QLatin1String(name));
    window->grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    dispatch_scene::Folder folder;
    const auto db = folder.Open();
    // Two live alarms with a located object: the first has a driver on his way already.
    const sql::ResultSet alarms = db->queryFirst(QStringLiteral(
        "SELECT TOP 2 E.id, O.city FROM events E INNER JOIN objects O ON O.Id = E.objectdbid "
        "WHERE O.latitude IS NOT NULL AND O.latitude <> 0 ORDER BY E.id"));
    if (alarms.rowCount() < 2)
        qFatal("the demo station has no located alarms");
    db->exec(QStringLiteral("INSERT INTO NavigatorEvents (OrvexEventId, AssignedDriverId) "
                            "VALUES (:event, 2)"),
             {{"event", alarms.value(0, 0)}});
    db->exec(QStringLiteral("UPDATE NavigatorDrivers SET EventId = (SELECT MAX(id) FROM "
                            "NavigatorEvents), State = 3 WHERE id = 2"));

    manager_server::Options options;
    options.port = 0;
    options.stationDir = folder.station;
    options.positionIntervalMs = 500;
    manager_server::Server manager(options);
    QString error;
    if (!manager.start(&error))
        qFatal("the manager-server stand-in did not start: %s", qPrintable(error));
    KastrelManager kastrel;
    folder.WriteSettings(kastrel, manager.port());

    kastrel.OpenManager(1, nullptr, nullptr, nullptr, 1, false);
    WindowMain* window = kastrel.mainWindow();
    window->setWindowState(Qt::WindowNoState);
    window->resize(1400, 760);
    WaitFor([] { return false; }, 12000); // the cars drive; their routes grow
    window->DriverGrid()->selectRow(1);
    WaitForTiles(*window->MainMap());
    Save(window, out, "kastrel-dispatch-free.png");

    kastrel.SetEventAndRegion(alarms.value(1, 0).toInt(), alarms.value(1, 1).toInt());
    kastrel.OpenManager(1, nullptr, nullptr, nullptr, 1, true);
    WaitFor([&kastrel] { return kastrel.CurrentManagerMode() == ManagerMode::DriverSelection; },
            5000);
    WaitFor([] { return false; }, 3000);
    window->DriverGrid()->selectRow(0);
    WaitForTiles(*window->MainMap());
    Save(window, out, "kastrel-dispatch-selection.png");

    // Back to free work: driver 1 ran past his state's time (put aside), driver 2 reports the
    // alarm done with the first finishing note.
    kastrel.CancelAssignment();
    WaitFor([&kastrel] { return kastrel.CurrentManagerMode() == ManagerMode::Free; }, 5000);
    manager.sendStateTimeout(1);
    WaitFor([window] { return window->UserMessages().size() == 1; }, 5000);
    UserMessageItem* timeout = window->UserMessages().first();
    WaitFor([timeout] { return timeout->Popup() && timeout->Popup()->isVisible(); }, 5000);
    timeout->Popup()->Hide();
    manager.sendConfirmFinish(2, 1);
    WaitFor([window] { return window->UserMessages().size() == 2; }, 5000);
    UserMessageItem* finish = window->UserMessages().last();
    WaitFor([finish] { return finish->Popup() && finish->Popup()->isVisible(); }, 5000);
    CommonMessageFrm* popup = finish->Popup();
    WaitFor([] { return false; }, 1500);
    window->AssignedGrid()->selectRow(0);
    WaitForTiles(*window->MainMap());
    // The popup is a window of its own: it is drawn over the map where the operator sees it.
    QImage shot = window->grab().toImage();
    {
        QPainter painter(&shot);
        popup->adjustSize();
        painter.drawPixmap(QPoint(60, 110), popup->grab());
    }
    const QString file = out.filePath(QStringLiteral("kastrel-dispatch-messages.png"));
    shot.save(file);
    std::printf("%s\n", qPrintable(file));

    kastrel.ShutDown();
    dispatch_scene::Folder::RemoveSettings(kastrel);
    return 0;
}
