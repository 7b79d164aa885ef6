// The pictures as the station stores them and the picture window's zoom: every chosen file is
// stored as a JPEG stream that reads back close to the original; a file that is no readable
// bitmap or JPEG is refused whatever its name; the zoom keeps within its limits, by its buttons,
// the numeric pad's keys and the wheel.
#include "DialogScript.h"
#include "ObjectImageFrm.h"
#include "OperatorBoxes.h"
#include "PictureJpeg.h"
#include "PictureZoom.h"
#include "TestPictures.h"
#include "ui_ObjectImageFrm.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

// QFETCH and addColumn carry the kind inside a QVariant, which takes a type of one's own only once
// it is declared as a metatype.
Q_DECLARE_METATYPE(TTestFile)

class TestPictureStore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot ending in _data first and then calls the slot with the plain name once
    // for each row, so the two names must stay paired.
    void storedAsJpeg_data();
    void storedAsJpeg();
    void refused_data();
    void refused();
    void zoomLimits_data();
    void zoomLimits();
    void zoomByKeysAndWheel_data();
    void zoomByKeysAndWheel();
};

void TestPictureStore::storedAsJpeg_data() {
    QTest::addColumn<TTestFile>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("bitmap") << TTestFile::Bitmap << "planas.bmp" << QSize(320, 200);
    QTest::newRow("jpeg") << TTestFile::Jpeg << "planas.jpg" << QSize(320, 200);
    // The content decides, not the name.
    QTest::newRow("jpeg named .jpeg") << TTestFile::Jpeg << "nuotrauka.jpeg" << QSize(240, 180);
    // Name and content disagree here: a reader that went by the extension would try to read JPEG
    // bytes as a bitmap and fail.
    QTest::newRow("jpeg named .bmp") << TTestFile::Jpeg << "planas.bmp" << QSize(160, 120);
    QTest::newRow("bitmap in upper case") << TTestFile::Bitmap << "PLANAS.BMP" << QSize(64, 48);
    // Sizes that are no multiple of the JPEG blocks, and a single pixel.
    QTest::newRow("odd size") << TTestFile::Bitmap << "a.bmp" << QSize(77, 13);
    // The smallest picture there can be. It has no gradient, so storedAsJpeg leaves it out of the
    // comparison with the reversed colours.
    QTest::newRow("one pixel") << TTestFile::Bitmap << "b.bmp" << QSize(1, 1);
}

void TestPictureStore::storedAsJpeg() {
    QFETCH(TTestFile, kind);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QImage original = TestPicture(size.width(), size.height());
    // The file is written to a temporary directory that goes away with dir, so dir must live until
    // the reading is done.
    const QString path = WritePictureFile(QDir(dir.path()), name, kind, original);
    const QImage chosen = ReadPictureFile(path);
    QCOMPARE(chosen.size(), size);
    const QByteArray stored = EncodeJpeg(chosen);
    QCOMPARE(PictureFormat(stored), TPictureFormat::Jpeg);
    // FF D9 is the JPEG end-of-image marker: a stream that ends with it was written to its end.
    QVERIFY(stored.endsWith("\xFF\xD9"));
    const QImage read = DecodeJpeg(stored);
    QCOMPARE(read.size(), size);
    // JPEG loses a little; the picture stays the picture (a gradient against its reverse lies
    // about 100 apart).
    const double difference = MeanDifference(read, original);
    // The bound leaves room for JPEG's loss but lies far under the distance to a wrong picture.
    // The message prints the measured value when it fails.
    QVERIFY2(difference < 8.0, qPrintable(QString::number(difference)));
    // The counter-check: the same gradient with its colours exchanged must be more than 20 away,
    // or the small difference above would prove nothing. Widths under 4 pass without it, which in
    // this table is the single pixel.
    QVERIFY(MeanDifference(read, TestPicture(size.width(), size.height(), QColor(250, 230, 120),
                                             QColor(30, 90, 200))) > 20 ||
            size.width() < 4);
    // Stored again, it reads the same (the stream is stable enough to be compared).
    QVERIFY(MeanDifference(DecodeJpeg(EncodeJpeg(read)), read) < 3.0);
}

void TestPictureStore::refused_data() {
    QTest::addColumn<TTestFile>("kind");
    QTest::addColumn<QString>("name");
    // The two broken JPEG rows begin as real ones, so a look at the first bytes is not enough to
    // refuse them; the decoding itself has to fail.
    QTest::newRow("jpeg cut in half") << TTestFile::TruncatedJpeg << "planas.jpg";
    QTest::newRow("jpeg start, then noise") << TTestFile::GarbledJpeg << "planas.jpg";
    QTest::newRow("png") << TTestFile::Png << "planas.png";
    QTest::newRow("png named .jpg") << TTestFile::Png << "planas.jpg";
    QTest::newRow("text named .bmp") << TTestFile::Text << "planas.bmp";
    QTest::newRow("empty file") << TTestFile::Empty << "planas.jpg";
    QTest::newRow("no such file") << TTestFile::Missing << "planas.jpg";
}

void TestPictureStore::refused() {
    QFETCH(TTestFile, kind);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path =
        WritePictureFile(QDir(dir.path()), name, kind, TestPicture(160, 120));
    // Every row, the missing file included, is reported the same way: by a null image.
    QVERIFY(ReadPictureFile(path).isNull());
    // A stored stream of the same kind is not shown either (it reads as nothing, not as noise).
    QFile file(path);
    // The missing file cannot be opened, so its row ends without this check; the PNG rows are left
    // out of it by their kind.
    if (file.open(QIODevice::ReadOnly) && kind != TTestFile::Png)
        QVERIFY(StoredPicture(file.readAll()).isNull());
    // Having no picture gives an empty stream, not a JPEG of nothing. This does not depend on the
    // row.
    QVERIFY(EncodeJpeg(QImage()).isEmpty());
}

void TestPictureStore::zoomLimits_data() {
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("in");
    QTest::addColumn<QSize>("zoomedIn");
    QTest::addColumn<bool>("out");
    QTest::addColumn<QSize>("zoomedOut");
    // One step is 5 percent of the shown size: 1000 x 600 becomes 1050 x 630 inwards and 950 x 570
    // outwards.
    QTest::newRow("middle") << QSize(1000, 600) << true << QSize(1050, 630) << true
                            << QSize(950, 570);
    // 1950 * 1.05 is 2047.5, over the upper limit of 2000, and one side over it is enough to
    // refuse. Outwards 1852.5 rounds to 1852.
    QTest::newRow("1950 wide: no further in") << QSize(1950, 800) << false << QSize() << true
                                              << QSize(1852, 760);
    QTest::newRow("1950 high: no further in") << QSize(800, 1950) << false << QSize() << true
                                              << QSize(760, 1852);
    // 1904 * 1.05 is 1999.2, still within 2000. With the next row this pins the limit to the
    // pixel.
    QTest::newRow("1904 wide: just in") << QSize(1904, 1000) << true << QSize(1999, 1050) << true
                                        << QSize(1809, 950);
    // The limit is held against the product before rounding: 2000.25 would round to an allowed
    // 2000, yet it is refused.
    QTest::newRow("1905 wide: 2000.25 is over") << QSize(1905, 1000) << false << QSize() << true
                                                << QSize(1810, 950);
    // 210 * 0.95 is 199.5, under the lower limit of 200, though the other side would still be 380.
    QTest::newRow("210 high: no further out") << QSize(400, 210) << true << QSize(420, 220)
                                              << false << QSize();
    QTest::newRow("210 wide: no further out") << QSize(210, 400) << true << QSize(220, 420)
                                              << false << QSize();
    // 211 * 0.95 is 200.45, just above the lower limit, and is then rounded to 200.
    QTest::newRow("211 high: just out") << QSize(400, 211) << true << QSize(420, 222) << true
                                        << QSize(380, 200);
    // 220.5 becomes 220 and 262.5 becomes 262: an exact half goes to the even number, where
    // ordinary rounding would give 221 and 263.
    QTest::newRow("halves to even") << QSize(210, 250) << true << QSize(220, 262) << false
                                    << QSize();
}

void TestPictureStore::zoomLimits() {
    QFETCH(QSize, shown);
    QFETCH(bool, in);
    QFETCH(QSize, zoomedIn);
    QFETCH(bool, out);
    QFETCH(QSize, zoomedOut);
    QCOMPARE(CanZoomIn(shown), in);
    QCOMPARE(CanZoomOut(shown), out);
    // The refused directions carry an empty size in the table, so the sizes are compared just
    // where a step is allowed.
    if (in)
        QCOMPARE(ZoomedIn(shown), zoomedIn);
    if (out)
        QCOMPARE(ZoomedOut(shown), zoomedOut);

    // The window's buttons keep to the same limits.
    TAnsweredBoxes boxes;
    TScriptedDialog<TObjectImageFrm> dialogs;
    QSize afterIn, afterOut;
    // The play has to be set before ShowObjectImage, which runs it on the dialog it opens. The
    // sizes are kept outside, as the dialog is finished by the time they are compared.
    dialogs.Play = [&](TObjectImageFrm& dialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Ui::TObjectImageFrm* ui = dialog.Form();
        // Resizing the image label directly lets one 300 x 300 picture stand for the size of each
        // row.
        ui->BMPImage1->resize(shown);
        dialog.ZoomInBtnClick();
        afterIn = dialog.ShownSize();
        // The first click may have changed the size, so it is set again; otherwise the step
        // outwards would start from the enlarged picture.
        ui->BMPImage1->resize(shown);
        dialog.ZoomOutBtnClick();
        afterOut = dialog.ShownSize();
        dialog.accept();
    };
    ShowObjectImage(dialogs, &boxes, QStringLiteral("Planas"),
                    EncodeJpeg(TestPicture(300, 300)), false);
    // A click beyond the limit leaves the size as it was; it does not stop at 2000 or 200.
    QCOMPARE(afterIn, in ? zoomedIn : shown);
    QCOMPARE(afterOut, out ? zoomedOut : shown);
}

void TestPictureStore::zoomByKeysAndWheel_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("steps"); // + in, - out, 0 nothing
    QTest::newRow("pad plus") << "pad+" << 1;
    QTest::newRow("pad minus") << "pad-" << -1;
    // The same character without the keypad modifier must do nothing, so the handler has to look
    // at the modifier as well as the key.
    QTest::newRow("plus on the main keys") << "+" << 0;
    // A negative delta zooms in and a positive one out.
    QTest::newRow("wheel towards the operator") << "wheel-" << 1;
    QTest::newRow("wheel away") << "wheel+" << -1;
}

void TestPictureStore::zoomByKeysAndWheel() {
    QFETCH(QString, input);
    QFETCH(int, steps);
    TAnsweredBoxes boxes;
    TScriptedDialog<TObjectImageFrm> dialogs;
    QSize before, after;
    bool maximised = false;
    QPoint scrolled;
    dialogs.Play = [&](TObjectImageFrm& dialog) {
        // Read before the next line clears the state; the window then gets a fixed size, so that
        // the result does not depend on the screen.
        maximised = dialog.windowState() & Qt::WindowMaximized;
        dialog.setWindowState(Qt::WindowNoState);
        dialog.resize(700, 500);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Ui::TObjectImageFrm* ui = dialog.Form();
        // The viewer shows no editor.
        QVERIFY(!ui->InputPanel->isVisible() && !ui->OkBtn->isVisible());
        QVERIFY(ui->FinishBtn->isVisible());
        before = dialog.ShownSize();
        // The wheel event goes to the viewport, the widget under the pointer, so that it takes the
        // path where a scroll area would otherwise scroll.
        QWidget* box = ui->ImageScrollBox->viewport();
        if (input == QLatin1String("pad+"))
            QTest::keyClick(&dialog, Qt::Key_Plus, Qt::KeypadModifier);
        else if (input == QLatin1String("pad-"))
            QTest::keyClick(&dialog, Qt::Key_Minus, Qt::KeypadModifier);
        else if (input == QLatin1String("+"))
            QTest::keyClick(&dialog, Qt::Key_Plus);
        else {
            // 120 is one notch of an ordinary wheel, so one event must give exactly one zoom step.
            const int delta = input == QLatin1String("wheel-") ? -120 : 120;
            const QPoint at = box->rect().center();
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // sendEvent returns after the event is handled, so the size can be read at once.
            QApplication::sendEvent(box, &wheel);
        }
        after = dialog.ShownSize();
        scrolled = {ui->ImageScrollBox->horizontalScrollBar()->value(),
                    ui->ImageScrollBox->verticalScrollBar()->value()};
        // The size and the scroll bars are read before this click, which closes the window.
        QTest::mouseClick(ui->FinishBtn, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    };
    ShowObjectImage(dialogs, &boxes, QStringLiteral("Planas"),
                    EncodeJpeg(TestPicture(800, 600)), true);
    QVERIFY(maximised);
    // The 800 x 600 picture opens narrower than its own width, and so narrower than the 700 wide
    // window too.
    QVERIFY(before.width() > 200 && before.width() < 700);
    // The expected size comes from the functions whose numbers zoomLimits checks; here it matters
    // that the input leads to them, once and in the right direction.
    const QSize expected =
        steps > 0 ? ZoomedIn(before) : steps < 0 ? ZoomedOut(before) : before;
    QCOMPARE(after, expected);
    // The wheel zooms; it does not scroll the picture.
    QCOMPARE(scrolled, QPoint(0, 0));
}

// Supplies main() with the QApplication the widgets need. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPictureStore)
#include "tst_PictureStore.moc"
