#pragma once
// A read-only summary of one event (object, time, code, name, levels, retranslator) that
// dialogs about an event embed.

#include <QWidget>

namespace Ui {
class TShowEventFram;
}
namespace sql {
class Connection;
}

class TShowEventFram : public QWidget {
    Q_OBJECT
public:
    explicit TShowEventFram(QWidget* parent = nullptr);
    ~TShowEventFram() override;

    // Translates the captions and reads the event on db; false (the texts empty) when it is
    // not there or there is no open connection.
    static bool ShowEvent(TShowEventFram* frame, const QString& eventId, sql::Connection* db);
    // The shown value of a caption ("ObjectID", "ObjectName", "Date", "Time", "EventCode",
    // "Event", "Level", "Retranslator", "RetranslatorLevel").
    QString Value(const QString& caption) const;

private:
    void Clear();

    Ui::TShowEventFram* ui;
};
