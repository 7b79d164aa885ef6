#pragma once

#include <QDialog>
#include <QTimer>

namespace Ui {
class WaitFrm;
}

// "Please wait" window shown around a long piece of work (connecting, printing). The work
// runs on the user-interface thread, so the window paints itself at once when shown and
// again whenever the work lets the event loop run; there is no repaint thread.
class TWaitFrm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ProgressHeight = 110;

    explicit TWaitFrm(QWidget* parent = nullptr);
    ~TWaitFrm() override;

    int ProgressPosition() const;
    int ProgressMaximum() const;
    QString ProgressText() const;
    bool ProgressShown() const;

    // Any thread may call these through QMetaObject::invokeMethod.
public slots:
    void ShowProgress();
    void ResetProgress();
    void SetProgressMax(int maximum);
    void StepProgress();
    void SetProgressText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Ui::WaitFrm* ui;
    QTimer RepaintTimer;
};
