#pragma once
// One zone of the object card's row: its number (three hexadecimal digits) and its name, each
// unique among the row's zones as the card holds them.

#include "DialogRunner.h"

#include <QDialog>

namespace Ui {
class TeditObjectZoneFrm;
}

class IOperatorMessages;
class TObjectZonesPart;

class TeditObjectZoneFrm : public QDialog {
    Q_OBJECT
public:
    // zones: the row's zones with the pending changes; zoneKey: the zone edited (0: a new one).
    TeditObjectZoneFrm(const TObjectZonesPart& zones, qint64 zoneKey, IOperatorMessages* boxes,
                       QWidget* parent = nullptr);
    ~TeditObjectZoneFrm() override;

    // OK: the checks in their order; the dialog closes only with a zone the row can take.
    void okBtnClick();

    QString Number() const;
    QString Name() const;
    void SetZone(const QString& number, const QString& name);

    Ui::TeditObjectZoneFrm* Form() const { return ui; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The check failed: the operator is told, the field gets the focus.
    void Refuse(const char* key, QWidget* field);

    Ui::TeditObjectZoneFrm* ui;
    const TObjectZonesPart& FZones;
    qint64 FZoneKey;
    IOperatorMessages* FBoxes;
};

// Edits a zone; True on OK, with the number and the name as accepted.
bool ShowEditObjectZone(IDialogRunner<TeditObjectZoneFrm>& dialogs, QString& number, QString& name,
                        qint64 zoneKey, const TObjectZonesPart& zones, IOperatorMessages* boxes,
                        QWidget* owner = nullptr);
