/*
 * Draws the banner's mark, text and count as framed black-on-white pictures and puts them into
 * labels laid out once by the constructor. ShowState is the way in for new data: it compares
 * colour, text and count with what is already shown, repaints just the parts that differ and then
 * makes the banner visible. Blink is independent of it and toggles the exclamation mark alone, so
 * the caller supplies the timing.
 */
#include "AlarmStateBanner.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

QFont Font(const char* family, int points) {
    QFont font(QLatin1String(family), points);
    font.setBold(true);
    return font;
}

QPixmap Framed(int width, int height, const QFont& font, const QString& text, int flags,
               int textLeft) {
    QPixmap picture(width, height);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(Qt::black);
    p.setFont(font);
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so a 30-pixel
    // picture needs 29 here or those edges fall outside it.
    p.drawRect(0, 0, width - 1, height - 1);
    p.drawText(QRect(textLeft, 0, width - textLeft, height), flags, text);
    return picture;
}

} // namespace

TAlarmStateBanner::TAlarmStateBanner(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("AlarmStateBorderPnl"));
    setProperty("noLang", true);
    // The fixed height has to hold the row: 41 less twice the 2-pixel border and twice the 3-pixel
    // inner margin leaves 31, enough for the 30-pixel pictures.
    setFixedHeight(BannerHeight);
    setAutoFillBackground(true);
    QPalette border = palette();
    border.setColor(QPalette::Window, Qt::black);
    setPalette(border);
    auto* outer = new QHBoxLayout(this);
    // These margins are the visible border: the frame is filled black and the panel covers all but
    // two pixels on each side.
    outer->setContentsMargins(2, 2, 2, 2);
    AlarmStatePnl = new QWidget(this);
    AlarmStatePnl->setObjectName(QStringLiteral("AlarmStatePnl"));
    AlarmStatePnl->setAutoFillBackground(true);
    QPalette content = AlarmStatePnl->palette();
    content.setColor(QPalette::Window, Qt::white);
    AlarmStatePnl->setPalette(content);
    outer->addWidget(AlarmStatePnl);
    auto* inner = new QHBoxLayout(AlarmStatePnl);
    inner->setContentsMargins(3, 3, 3, 3);
    inner->setSpacing(6);
    exclamationImg = new QLabel(AlarmStatePnl);
    exclamationImg->setObjectName(QStringLiteral("exclamationImg"));
    exclamationImg->setFixedSize(30, 30);
    exclamationImg->setPixmap(ExclamationPicture()); // once per window life
    // The blinking does not move the text.
    QSizePolicy keep = exclamationImg->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    exclamationImg->setSizePolicy(keep);
    AlarmStateTextImg = new QLabel(AlarmStatePnl);
    AlarmStateTextImg->setObjectName(QStringLiteral("AlarmStateTextImg"));
    AlarmStateCountImg = new QLabel(AlarmStatePnl);
    AlarmStateCountImg->setObjectName(QStringLiteral("AlarmStateCountImg"));
    for (QLabel* picture : {exclamationImg, AlarmStateTextImg, AlarmStateCountImg})
        picture->setProperty("noLang", true);
    inner->addWidget(exclamationImg);
    inner->addWidget(AlarmStateTextImg);
    inner->addStretch(1);
    inner->addWidget(AlarmStateCountImg);
    // Hidden explicitly, so showing the parent does not bring the banner up; the first ShowState
    // does.
    hide();
}

QFont TAlarmStateBanner::ExclamationFont() {
    QFont font(QStringLiteral("Broadway"), 16);
    // QFontInfo tells which family the system really matched, whereas the QFont itself would just
    // repeat the name asked for.
    if (QFontInfo(font).family().compare(QLatin1String("Broadway"), Qt::CaseInsensitive) != 0) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSize(16);
        font.setWeight(QFont::Black);
    }
    return font;
}

QPixmap TAlarmStateBanner::ExclamationPicture() {
    return Framed(30, 30, ExclamationFont(), QStringLiteral("!"), Qt::AlignCenter, 0);
}

QPixmap TAlarmStateBanner::TextPicture(const QString& text) {
    const QFont font = Font("Verdana", 10);
    // Five pixels of room on each side: a text 80 pixels wide gives a 90-pixel picture, with the
    // text starting at 5.
    const int width = QFontMetrics(font).horizontalAdvance(text) + 10;
    return Framed(width, 30, font, text, Qt::AlignLeft | Qt::AlignVCenter, 5);
}

QPixmap TAlarmStateBanner::CountPicture(int count) {
    const QFont font = Font("Verdana", 12);
    const QString text = QString::number(count);
    // At least 30 wide, growing with the digits: an advance of 9 gives 30, an advance of 35 gives
    // 45.
    const int width = qMax(30, QFontMetrics(font).horizontalAdvance(text) + 10);
    return Framed(width, 28, font, text, Qt::AlignCenter, 0);
}

void TAlarmStateBanner::ShowState(const QColor& color, const QString& text, int count) {
    if (AlarmStatePnl->palette().color(QPalette::Window) != color) {
        QPalette content = AlarmStatePnl->palette();
        content.setColor(QPalette::Window, color);
        AlarmStatePnl->setPalette(content);
    }
    if (text != FShownText) {
        FShownText = text;
        const QPixmap picture = TextPicture(text);
        AlarmStateTextImg->setFixedSize(picture.size());
        AlarmStateTextImg->setPixmap(picture);
    }
    // The shown count starts at -1, so a first call with 0 still draws its picture.
    if (count != FShownCount) {
        FShownCount = count;
        const QPixmap picture = CountPicture(count);
        AlarmStateCountImg->setFixedSize(picture.size());
        AlarmStateCountImg->setPixmap(picture);
    }
    show();
}

void TAlarmStateBanner::Blink() {
    // isHidden reads the mark's own flag. isVisible would also be false while a parent is hidden,
    // and the toggle would then stop alternating.
    exclamationImg->setHidden(!exclamationImg->isHidden());
}
