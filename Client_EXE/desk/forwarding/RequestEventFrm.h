#pragma once
// Opening an event another operator holds: who holds it, a button that asks him for it, and a
// note the operator may write on it meanwhile (the holder's client lists it).

#include <QDialog>

namespace Ui {
class TRequestEventFrm;
}
class TConnectionsModule;
class IOperatorMessages;
class TaddNoteFram;

class TRequestEventFrm : public QDialog {
    Q_OBJECT
public:
    static constexpr int NoteFrameHeight = 199;
    static constexpr int ExpandedExtra = 203;
    static constexpr int CollapsedExtra = 3;

    explicit TRequestEventFrm(QWidget* parent = nullptr);
    ~TRequestEventFrm() override;

    TConnectionsModule* Module = nullptr; // writes and announces the notes
    IOperatorMessages* Boxes = nullptr;   // what the note frame tells the operator
    QString HolderName;
    QString MyUserName;
    QString EventsDbPrefix = QStringLiteral("nedu.dbo.");
    QVariant ObjectId;
    QString EventId;

    void SetMessage(const QString& text);
    QString Message() const;
    // Shows or hides the add-note frame (the button's tag: 1 collapsed, 2 expanded).
    void addNoteBtnClick();
    TaddNoteFram* NoteFrame() const { return NoteFram; }

private:
    void NoteAdded();

    Ui::TRequestEventFrm* ui;
    TaddNoteFram* NoteFram = nullptr;
    int Tag = 1;
};

// The dialog for an event held by holderName; true when the operator asked for it. Its notes
// are written on the module's connection and announced on its server link.
bool ShowRequestEvent(const QString& eventCode, const QString& objectNumber,
                      const QString& holderName, const QString& eventId, const QVariant& objectId,
                      bool singleEvent, const QString& eventsDbPrefix, const QString& myUserName,
                      TConnectionsModule* module, IOperatorMessages* boxes = nullptr,
                      QWidget* owner = nullptr);
