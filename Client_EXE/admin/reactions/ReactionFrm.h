#pragma once
// The editor of one reaction: name, priority, alarm sound, type, row colours and whether its
// events count as alarms. Nothing is written until a save; each save tells the server that the
// station's settings changed.

#include "ReactionsData.h"

#include <QDialog>

namespace Ui {
class TReactionFrm;
}
class QFrame;
class TConnectionsModule;
class TSession;

// Where the editor asks the operator for a colour: the platform's colour dialog in the program,
// an answer of the test's in tests.
class IColorChooser {
public:
    virtual ~IColorChooser() = default;
    // True when a colour was chosen (put in color, which holds the current one on entry).
    virtual bool ChooseColor(QColor& color, QWidget* owner) = 0;
};

class TPlatformColorChooser : public IColorChooser {
public:
    bool ChooseColor(QColor& color, QWidget* owner) override;
};

class TReactionFrm : public QDialog {
    Q_OBJECT
public:
    TReactionFrm(TSession& session, TConnectionsModule* module, IColorChooser& colors,
                 const QString& soundsDir, QWidget* parent = nullptr);
    ~TReactionFrm() override;

    // Prepares the editor for the reaction of the id (0: a new one). False when the reaction
    // is gone or could not be read (the operator was told).
    bool EditReaction(qint64 id);
    const TReaction& Reaction() const { return FReaction; }
    bool IsChanged() const { return FChanged; }
    // A save succeeded while the editor was open.
    bool Saved() const { return FSaved; }

    // Checks and writes the reaction; the dialog closes only when that succeeded.
    void OkBtnClick();
    // Cancel and the window's close: a changed reaction is offered for saving first.
    void reject() override;
    // The checks in order, then the write and the server's notice; false (the operator told,
    // the focus on the field to mend) when the reaction stays unwritten.
    bool Save();

    Ui::TReactionFrm* ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();
    void ShowSwatch(QFrame* swatch, qint64 color);
    void ChooseSwatchColor(QFrame* swatch);

    TSession& FSession;
    TConnectionsModule* FModule;
    IColorChooser& FColors;
    QString FSoundsDir;
    TReaction FReaction;
    bool FLoading = false;
    bool FChanged = false;
    bool FSaved = false;
};
