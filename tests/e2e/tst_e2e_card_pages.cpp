// The object card's pages in the assembled program: an administrator lists the demo station's
// objects and turns every page of the card the list shows. Each page shows its controls, none
// of them a bare translation key, and the card stays on the object; with ORVEX_SCREENSHOT_DIR
// set each page is saved there as program-card-<page>.png.
#include "ProgramFixture.h"

#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ObjectsFra.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>

namespace {
const int Administrator = 0; // the demo station's administrator account

// The controls an operator can use or read on the page, as shown now.
int ShownControls(QWidget* page) {
    int shown = 0;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisible() && w->width() > 0 && w->height() > 0 &&
            (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w) ||
             qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
             qobject_cast<QComboBox*>(w)))
            ++shown;
    return shown;
}
} // namespace

class TestCardPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Texts.load()); }
    void init() { QApplication::processEvents(); }
    void everyPageShowsItsControls();

private:
    ProgramTexts Texts;
};

void TestCardPages::everyPageShowsItsControls() {
    ProgramFixture f;
    QVERIFY(f.start());
    f.window()->resize(1600, 1000);
    QVERIFY(f.logIn(Administrator));
    TObjectsFra* objects = f.program->Objects();
    QWidget* objectsPage = f.window()->MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS"));
    QVERIFY(objectsPage);
    f.window()->MainPGC->setCurrentWidget(objectsPage);
    QTest::mouseClick(objects->ObjectFilterFrm1->findChild<QPushButton*>(QStringLiteral("FindBt1")),
                      Qt::LeftButton);
    QVERIFY(objects->ObjectFilterFrm1->IsListOpen());
    QTRY_VERIFY_WITH_TIMEOUT(objects->CurrentObject && objects->ObjectFra1->isVisible(), 3000);
    const int objectId = objects->CurrentObject->Id;

    QTabWidget* pages = objects->ObjectFra1->ObjectPageControl();
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    int turned = 0;
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i))
            continue;
        QWidget* page = pages->widget(i);
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        QVERIFY2(page->isVisible(), qPrintable(page->objectName()));
        QVERIFY2(ShownControls(page) > 0, qPrintable(page->objectName() + " shows nothing"));
        QCOMPARE(objects->CurrentObject->Id, objectId);
        if (!shots.isEmpty())
            QVERIFY(f.window()->grab().save(
                QDir(shots).filePath(QStringLiteral("program-card-%1.png").arg(page->objectName()))));
        ++turned;
    }
    QVERIFY(turned > 1);
    QVERIFY2(Texts.missing().isEmpty(), qPrintable(Texts.missing()));
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u'\n')));
}

QTEST_MAIN(TestCardPages)
#include "tst_e2e_card_pages.moc"
