#pragma once
// A picture shown as a button: the picture follows the pointer (normal, over, held down) and a
// translated hint shows while the pointer rests on it. In toggle mode a click flips the button
// and the toggled picture stands in for the normal one while it is on.

#include <QAbstractButton>
#include <QImage>

class MapTranslation;

class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    // Without a translation the hint shows its key.
    explicit ImageButton(QWidget* parent = nullptr, const MapTranslation* translation = nullptr);

    void SetImageNormal(const QImage& image);
    void SetImageOver(const QImage& image);
    void SetImageDown(const QImage& image);
    void SetImageToggle(const QImage& image);
    QImage ImageNormal() const { return FImageNormal; }
    QImage ImageOver() const { return FImageOver; }
    QImage ImageDown() const { return FImageDown; }

    // A translation key, shown (hint kind) when ShowHint is on.
    QString Hint;
    bool ShowHint = false;

    // Toggle mode: a click flips the button (QAbstractButton's checked state).
    void SetToggleMode(bool on);
    bool ToggleMode() const { return isCheckable(); }
    // Sets the toggled look without raising toggled() or clicked().
    void SetToggled(bool on);

    // The picture shown now (null when none is set for the present look).
    QImage ShownImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Look { Normal, Over, Down };
    QImage NormalImage() const;

    const MapTranslation* FTranslation;
    QImage FImageNormal, FImageOver, FImageDown, FImageToggle;
    bool FOver = false;
    bool FHeld = false;
    Look FLook = Look::Normal;
};
