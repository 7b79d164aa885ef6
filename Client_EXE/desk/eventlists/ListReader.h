#pragma once

#include "sql/Connection.h"

#include <QMutex>
#include <QObject>
#include <QThread>

// Reads a list's statement on a thread of its own, with a database session of its own (the
// main connection's settings), so a long list never holds the window's thread. One read at a
// time; Finished comes on the caller's thread, and the whole result is then taken in one move.
// The session is opened on the first read and kept for the next ones (opened again when the
// settings changed or a read failed).
class TListReader : public QObject {
    Q_OBJECT
public:
    explicit TListReader(QObject* parent = nullptr);
    // Stops a read under way and waits for the thread to end.
    ~TListReader() override;

    // Starts reading the statement's first result set; false (nothing started) while a read
    // is under way.
    bool Read(const sql::ConnectionSettings& settings, const QString& statement,
              const sql::Params& params, const QString& component);
    bool Busy() const { return FBusy; }
    // The finished read's rows; error gets the message of a failed read (empty on success).
    sql::ResultSet TakeRows(QString* error);

signals:
    void Finished();

private:
    class TSession;
    QThread FThread;
    TSession* FSession; // lives on FThread
    QMutex FOpenLock;   // held while the session opens or closes; interrupt() takes it too
    bool FBusy = false;
    sql::ResultSet FRows;
    QString FError;
};
