#pragma once
// The HTTP port (the map page, its state and its tiles) on a thread of its own: drawing a burst of tiles
// never keeps the line protocol waiting.

#include <QHostAddress>
#include <QObject>
#include <QThread>

namespace monitoring_server {

class HttpWorker;
class MapBoard;

class HttpService : public QObject {
    Q_OBJECT
public:
    // The map page shows the board (which must outlive the service) with Leaflet from the
    // folder given.
    HttpService(const MapBoard& board, const QString& leafletDir, QObject* parent = nullptr);
    ~HttpService() override;

    // Listens on its thread; false with the reason on failure.
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const { return m_port; }

private:
    QThread m_thread;
    HttpWorker* m_worker;
    quint16 m_port = 0;
};

} // namespace monitoring_server
