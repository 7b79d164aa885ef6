/*
 * Shows the program's details in a four-column table and lets the operator copy them or open the
 * web link. The constructor paints the icon, its reflection and the logo in memory, then fills the
 * table through AddRow. The copy methods read their text back from the table cells and find the
 * maker's row by its position at the end, so the order of the AddRow calls matters. TAboutRunner
 * creates the dialog for each showing and logs a failure.
 */
#include "aboutFr2.h"

#include "ProgramLog.h"
#include "ProgramVersion.h"

#include "ui_aboutFr2.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QSysInfo>
#include <QTableWidget>
#include <QUrl>

#include <memory>

namespace {
// The values are used directly as table column indexes, so their order is the order on screen, and
// a new column also needs a larger setColumnCount.
enum TAboutColumn { acName, acSpacer, acValue, acLink };
constexpr int RowHeight = 25;
constexpr int IconSize = 64;

// The program's emblem: a shield with the letter O.
QImage ProgramIcon() {
    QImage image(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, IconSize);
    fill.setColorAt(0, QColor(0x2f, 0x6f, 0xc0));
    fill.setColorAt(1, QColor(0x12, 0x35, 0x70));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x0c, 0x24, 0x4c), 2));
    // The inset leaves room for the 2-pixel pen: the rectangle runs from 3 to 61, so its outline
    // covers 2 to 62 and is not cut off by the 64-pixel image.
    p.drawRoundedRect(QRectF(3, 3, IconSize - 6, IconSize - 6), 12, 12);
    QFont font = p.font();
    font.setBold(true);
    // Set in pixels (64 / 2 = 32), so the letter keeps its proportion to the icon whatever the
    // screen's DPI.
    font.setPixelSize(IconSize / 2);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, IconSize, IconSize), Qt::AlignCenter, QStringLiteral("O"));
    return image;
}

// The lower half of the picture mirrored and fading out.
QImage Reflection(const QImage& image) {
    // Flipping first puts the bottom edge of the picture on top. For the 64-pixel icon the copy
    // then keeps source rows 63 down to 32, so the reflection starts where the icon ends.
    QImage mirrored = image.mirrored(false, true).copy(0, 0, image.width(), image.height() / 2);
    QPainter p(&mirrored);
    // DestinationIn keeps the picture's own colours and multiplies them by the alpha of what is
    // painted over it. The black of the gradient therefore never shows; only its alpha counts,
    // from 110 of 255 (about 43%) at the top to 0 at the bottom.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(0, 0, 0, mirrored.height());
    fade.setColorAt(0, QColor(0, 0, 0, 110));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(mirrored.rect(), fade);
    return mirrored;
}

// The maker's logo drawn at the left edge of the last row.
QPixmap MakerLogo() {
    QPixmap logo(18, 18);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xd0, 0x40, 0x20));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 16, 16));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5, 5, 8, 8));
    return logo;
}
} // namespace

QString ProgramVersionText(const QString& buildVersion) {
    const QStringList given = buildVersion.trimmed().split(u'.', Qt::SkipEmptyParts);
    if (given.isEmpty())
        return QString();
    QStringList parts;
    for (int i = 0; i < 4; ++i) {
        bool ok = true;
        const int n = i < given.size() ? given.at(i).toInt(&ok) : 0;
        if (!ok || n < 0)
            return QString();
        parts << QString::number(n);
    }
    return parts.join(u'.');
}

QString GetProgramVersionText() {
    return ProgramVersionText(QStringLiteral(ORVEX_PROGRAM_VERSION));
}

TaboutFr2::TaboutFr2(QWidget* parent)
    : QDialog(parent), ui(new Ui::TaboutFr2), FMenu(new QMenu(this)) {
    ui->setupUi(this);
    const QImage icon = ProgramIcon();
    ui->IconImg->setPixmap(QPixmap::fromImage(icon));
    ui->ReflectionImg->setPixmap(QPixmap::fromImage(Reflection(icon)));

    QTableWidget* rows = ui->RowsGrd;
    // Must come before the first AddRow, because setItem stores nothing in a column that does not
    // exist.
    rows->setColumnCount(4);
    rows->horizontalHeader()->hide();
    rows->verticalHeader()->hide();
    rows->verticalHeader()->setDefaultSectionSize(RowHeight);
    rows->horizontalHeader()->setSectionResizeMode(acName, QHeaderView::ResizeToContents);
    rows->horizontalHeader()->setSectionResizeMode(acSpacer, QHeaderView::Fixed);
    rows->setColumnWidth(acSpacer, 8);
    rows->horizontalHeader()->setSectionResizeMode(acValue, QHeaderView::Stretch);
    rows->horizontalHeader()->setSectionResizeMode(acLink, QHeaderView::ResizeToContents);
    rows->setFocusPolicy(Qt::NoFocus);

    // The maker must stay last and the web site just before it. RowText replaces the value of the
    // last row with the company line, and AllRowsText leaves out the last two rows.
    AddRow(QStringLiteral("Program"), QStringLiteral("OrvexMSclient"));
    AddRow(QStringLiteral("Version"), GetProgramVersionText());
    AddRow(QStringLiteral("Qt"), QString::fromLatin1(qVersion()));
    AddRow(QStringLiteral("Operating system"), QSysInfo::prettyProductName());
    AddRow(QStringLiteral("Web site"), QString(), QStringLiteral("https://orvex.example/"));
    AddRow(QStringLiteral("Maker"), QStringLiteral("Orvex"));
    // The maker's row: its value drawn with the logo and framed.
    QTableWidgetItem* maker = rows->item(rows->rowCount() - 1, acValue);
    maker->setIcon(QIcon(MakerLogo()));
    maker->setToolTip(CompanyLine());
    rows->setStyleSheet(QStringLiteral("QTableWidget { background: palette(window); }"));

    QAction* single = FMenu->addAction(QStringLiteral("Copy single"));
    single->setObjectName(QStringLiteral("CopySingleMmi"));
    QAction* all = FMenu->addAction(QStringLiteral("Copy all"));
    all->setObjectName(QStringLiteral("CopyAllMmi"));
    connect(single, &QAction::triggered, this, [this] { CopySingle(FMenuRow); });
    connect(all, &QAction::triggered, this, &TaboutFr2::CopyAll);
    connect(rows, &QWidget::customContextMenuRequested, this, [this, rows](const QPoint& at) {
        // popup() returns at once, so the row is kept in FMenuRow until an action is triggered.
        // Below the last row rowAt gives -1, which CopySingle ignores.
        FMenuRow = rows->rowAt(at.y());
        FMenu->popup(rows->viewport()->mapToGlobal(at));
    });
    connect(rows, &QTableWidget::cellClicked, this, &TaboutFr2::OpenLink);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TaboutFr2::accept);
}

TaboutFr2::~TaboutFr2() {
    delete ui;
}

QString TaboutFr2::CompanyLine() {
    return QStringLiteral("Orvex - alarm monitoring software");
}

// Puts an item in all four columns, even when its text is empty, because the other methods use
// item() without a null check. The table takes ownership of the items.
void TaboutFr2::AddRow(const QString& name, const QString& value, const QString& link) {
    QTableWidget* rows = ui->RowsGrd;
    const int row = rows->rowCount();
    rows->insertRow(row);
    auto* nameItem = new QTableWidgetItem(name);
    nameItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = nameItem->font();
    bold.setBold(true);
    nameItem->setFont(bold);
    rows->setItem(row, acName, nameItem);
    rows->setItem(row, acSpacer, new QTableWidgetItem);
    rows->setItem(row, acValue, new QTableWidgetItem(value));
    auto* linkItem = new QTableWidgetItem(link);
    if (!link.isEmpty()) {
        QFont underlined = linkItem->font();
        underlined.setUnderline(true);
        linkItem->setFont(underlined);
        linkItem->setForeground(QColor(0x00, 0x33, 0xcc));
    }
    rows->setItem(row, acLink, linkItem);
}

// The maker's row shows "Orvex" but is copied as "Maker : Orvex - alarm monitoring software". A
// row outside the table gives an empty text.
QString TaboutFr2::RowText(int row) const {
    const QTableWidget* rows = ui->RowsGrd;
    if (row < 0 || row >= rows->rowCount())
        return QString();
    const QString value =
        row == rows->rowCount() - 1 ? CompanyLine() : rows->item(row, acValue)->text();
    return rows->item(row, acName)->text() + QStringLiteral(" : ") + value;
}

QString TaboutFr2::AllRowsText() const {
    QString text;
    // With the six rows the constructor adds, this covers rows 0 to 3, from the program to the
    // operating system.
    for (int row = 0; row < ui->RowsGrd->rowCount() - 2; ++row)
        text += ui->RowsGrd->item(row, acName)->text() + QStringLiteral(" : ") +
                ui->RowsGrd->item(row, acValue)->text() + u'\n';
    return text;
}

void TaboutFr2::CopySingle(int row) {
    if (row >= 0 && row < ui->RowsGrd->rowCount())
        QApplication::clipboard()->setText(RowText(row));
}

void TaboutFr2::CopyAll() {
    QApplication::clipboard()->setText(AllRowsText());
}

// Connected to clicks on every cell, so it first drops the other columns. The prefix test then
// skips rows whose link cell is empty.
void TaboutFr2::OpenLink(int row, int column) {
    if (column != acLink)
        return;
    const QString link = ui->RowsGrd->item(row, acLink)->text();
    if (link.startsWith(QLatin1String("http")))
        QDesktopServices::openUrl(QUrl(link));
}

void TAboutRunner::ShowAbout() {
    // The dialog is created inside the try, so an exception from its constructor is logged as
    // well; the operator sees no message.
    try {
        auto dialog = std::make_unique<TaboutFr2>(qApp->activeWindow());
        FDialogs.Run(*dialog);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[About] ") + QString::fromUtf8(e.what()));
    }
}
