/*
 * Runs one SQL read at a time on a separate thread and hands the result back to the thread the
 * reader lives on. Read queues the work to the session object, which opens or reuses its
 * connection there; the outcome is queued back, stored, and announced by Finished, after which
 * TakeRows collects it. The open lock guards only the connection pointer, so the destructor can
 * interrupt a running query from outside.
 */
#include "ListReader.h"

#include <QMutexLocker>

#include <memory>
#include <utility>

// The reading thread's session: made, used and closed on that thread only.
class TListReader::TSession : public QObject {
public:
    explicit TSession(QMutex* openLock) : FOpenLock(openLock) {}
    ~TSession() override { Close(); }

    sql::Connection& Open(const sql::ConnectionSettings& settings) {
        if (FConnection && FConnection->isOpen() && Same(FConnection->settings(), settings))
            return *FConnection;
        Close();
        // Constructed before the lock is taken, so an Interrupt from another thread does not wait
        // for it.
        auto opened = std::make_unique<sql::Connection>(settings);
        QMutexLocker lock(FOpenLock);
        FConnection = std::move(opened);
        return *FConnection;
    }
    void Close() {
        QMutexLocker lock(FOpenLock);
        FConnection.reset();
    }
    // Under the open lock, from any thread.
    void Interrupt() const {
        if (FConnection)
            FConnection->interrupt();
    }

private:
    static bool Same(const sql::ConnectionSettings& a, const sql::ConnectionSettings& b) {
        return a.host == b.host && a.database == b.database && a.user == b.user &&
               a.password == b.password && a.name == b.name;
    }

    QMutex* FOpenLock;
    std::unique_ptr<sql::Connection> FConnection;
};

TListReader::TListReader(QObject* parent) : QObject(parent), FSession(new TSession(&FOpenLock)) {
    FThread.setObjectName(QStringLiteral("ListReader"));
    // The session has no parent because Qt refuses to move an object that has one to another
    // thread.
    FSession->moveToThread(&FThread);
    // The session closes on its own thread, after the thread's last read.
    connect(&FThread, &QThread::finished, FSession, &QObject::deleteLater);
    FThread.start();
}

TListReader::~TListReader() {
    {
        QMutexLocker lock(&FOpenLock);
        // Interrupting first keeps the wait below from lasting as long as a slow query.
        FSession->Interrupt();
    }
    FThread.quit();
    FThread.wait();
}

bool TListReader::Read(const sql::ConnectionSettings& settings, const QString& statement,
                       const sql::Params& params, const QString& component) {
    // A second request is refused, not queued; the caller has to ask again after Finished.
    if (FBusy)
        return false;
    FBusy = true;
    TSession* session = FSession;
    QMetaObject::invokeMethod(
        session,
        [this, session, settings, statement, params, component] {
            // Shared between the two queued calls, so the rows change threads without being
            // copied.
            auto rows = std::make_shared<sql::ResultSet>();
            QString error;
            try {
                *rows = session->Open(settings).queryFirst(statement, params, {}, component);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
                session->Close(); // the next read starts on a new session
            }
            // Back on the reader's thread; dropped when the reader has gone meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, rows, error] {
                    FRows = std::move(*rows);
                    FError = error;
                    // Cleared before the signal, so a slot of Finished can start the next Read at
                    // once.
                    FBusy = false;
                    emit Finished();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return true;
}

// Empties the store, so a second call gives no rows and no error. A failed read also gives no
// rows; only the error text tells it from an empty list.
sql::ResultSet TListReader::TakeRows(QString* error) {
    if (error)
        *error = FError;
    FError.clear();
    return std::exchange(FRows, sql::ResultSet());
}
