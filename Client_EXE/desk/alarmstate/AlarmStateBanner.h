#pragma once

#include <QFrame>
#include <QPixmap>

class QLabel;

// The event card's alarm-state banner: a black border round a panel in the alarm-state colour,
// holding a blinking exclamation mark, the alarm-state text and the count of the object's
// events in the window.
class TAlarmStateBanner : public QFrame {
    Q_OBJECT
public:
    explicit TAlarmStateBanner(QWidget* parent = nullptr);

    // Shows the banner for `count` events with the text and the panel colour given.
    void ShowState(const QColor& color, const QString& text, int count);
    // Shows or hides the exclamation mark (every 500 ms while the banner shows).
    void Blink();
    int ShownCount() const { return FShownCount; }

    // The exclamation mark's font: 16-point "Broadway", or a heavy font of the system where it
    // is missing.
    static QFont ExclamationFont();
    static QPixmap ExclamationPicture();
    static QPixmap TextPicture(const QString& text);
    static QPixmap CountPicture(int count);

    static constexpr int BannerHeight = 41;

    QWidget* AlarmStatePnl;
    QLabel* exclamationImg;
    QLabel* AlarmStateTextImg;
    QLabel* AlarmStateCountImg;

private:
    int FShownCount = -1;
    QString FShownText;
};
