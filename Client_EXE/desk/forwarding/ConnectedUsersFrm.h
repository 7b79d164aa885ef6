#pragma once
// The chooser of the operator an event is forwarded to: the operators the server reports as
// connected, those who may not receive the event drawn silver.

#include <QDialog>
#include <QPointer>
#include <QStringList>

namespace Ui {
class TConnectedUsersFrm;
}
class IOperatorMessages;
class TConnectionsModule;
namespace sql {
class Connection;
}

class TConnectedUsersFrm : public QDialog {
    Q_OBJECT
public:
    // ownName: the operator choosing, who is no receiver of his own events. The module asks
    // the server for the connected operators and reads the eligible ones; without one the
    // list stays empty.
    TConnectedUsersFrm(QWidget* parent, TConnectionsModule* module, QString objectGroupId,
                       QList<int> permissions, QString ownName, IOperatorMessages* boxes);
    ~TConnectedUsersFrm() override;

    // The users whose group may receive events of the object group, holding the permissions.
    static QString EligibleUsersSql(const QString& objectGroupId, const QList<int>& permissions);
    // The server's list, in its order.
    void SetUsers(const QStringList& names);
    bool IsEligible(const QString& name) const;
    QStringList EligibleUsers() const { return Eligible; }
    QString ChosenUser() const { return Chosen; }
    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadEligibleUsers();

    Ui::TConnectedUsersFrm* ui;
    TConnectionsModule* FModule;
    QString GroupId;
    QList<int> Permissions;
    QString OwnName;
    IOperatorMessages* FBoxes;
    QStringList Eligible;
    QString Chosen;
};

// The chooser as the desk's forwarding shows it: one for each desk, so the server's list of
// connected operators reaches the chooser of the desk that asked.
class TConnectedUsersChooser {
public:
    // Shows the chooser modally; on OK the chosen name is in userName. objectGroupId "0": the
    // object belongs to no group. permissions: the codes a receiver's group must hold.
    bool SelectUser(QWidget* owner, TConnectionsModule* module, const QString& objectGroupId,
                    QString& userName, const QList<int>& permissions, const QString& ownName,
                    IOperatorMessages* boxes);
    // The chooser on screen, if any: the server's list of connected operators goes to it.
    TConnectedUsersFrm* Showing() const { return FShowing.data(); }

private:
    QPointer<TConnectedUsersFrm> FShowing;
};
