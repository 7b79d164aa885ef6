// The library that pushes an event to the patrol drivers' devices, loaded from the program's
// folder: the right one, a foreign one and none; a failed load tried again; and the card's Send
// data button with its note.
#include "CardDeskFixture.h"
#include "EventCardFra.h"
#include "PushLibrary.h"
#include "TestTexts.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString Kind(const char* kind) {
    return QStringLiteral(ORVEX_PUSH_DIR "/%1/Pellmor").arg(QLatin1String(kind));
}

// What the stand-in library last got, read through the library it was loaded as.
QList<int> LastPush(const QString& path) {
    QLibrary library(path);
    using TArgument = qint32 (*)(qint32);
    auto argument = reinterpret_cast<TArgument>(library.resolve("LastPushArgument"));
    if (!argument)
        return {};
    return {argument(0), argument(1), argument(2)};
}

// A program folder holding a copy of one of the stand-ins (none: an empty folder).
bool PutLibrary(const QTemporaryDir& folder, const char* kind) {
    const QString from = Kind(kind) + QStringLiteral(".so");
    return QFile::copy(from, QDir(folder.path()).filePath(QStringLiteral("Pellmor.so")));
}
} // namespace

class TestPushLibrary : public QObject {
    Q_OBJECT

    StationFixture fixture;

private slots:
    void initTestCase() { fixture.create(); }

    void theLibraryIsChecked_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("key");
        QTest::newRow("the right one") << Kind("good") << true << int(TPushLibrary::brLoaded)
                                       << QString();
        QTest::newRow("without Push") << Kind("nopush") << true << int(TPushLibrary::brNoPush)
                                      << "failedToLoadPellmor2";
        QTest::newRow("without LoadMe") << Kind("noloadme") << true
                                        << int(TPushLibrary::brNoLoadMe) << "failedToLoadPellmor3";
        QTest::newRow("none") << Kind("missing") << false << int(TPushLibrary::brNoLibrary)
                              << "failedToLoadPellmor";
    }
    void theLibraryIsChecked() {
        QFETCH(QString, path);
        QFETCH(bool, present);
        QFETCH(int, result);
        QFETCH(QString, key);
        TPushLibrary library(path);
        QCOMPARE(library.Present(), present);
        const TPushLibrary::TBindResult bound = library.Bind();
        QCOMPARE(int(bound), result);
        QCOMPARE(library.Loaded(), bound == TPushLibrary::brLoaded);
        QCOMPARE(TPushLibrary::FailureKey(bound), key);
        // Not loaded: nothing is pushed.
        if (!library.Loaded())
            QVERIFY(!library.Push(1, 2, 3));
    }

    // The push reaches the library with its three numbers; its answer is the result.
    void thePushCarriesTheNumbers() {
        TPushLibrary library(Kind("good"));
        QCOMPARE(library.Bind(), TPushLibrary::brLoaded);
        QVERIFY(library.Push(1207, 7, 55));
        QCOMPARE(LastPush(Kind("good")), (QList<int>{1207, 7, 55}));
        QVERIFY(!library.Push(1208, -1, 0));
        QCOMPARE(LastPush(Kind("good")), (QList<int>{1208, -1, 0}));
    }

    // A library put in place after a failed load is loaded at the next try.
    void aFailedLoadIsTriedAgain() {
        QTemporaryDir folder;
        TPushLibrary library(QDir(folder.path()).filePath(QStringLiteral("Pellmor")));
        QVERIFY(!library.Present());
        QCOMPARE(library.Bind(), TPushLibrary::brNoLibrary);
        QVERIFY(PutLibrary(folder, "good"));
        QVERIFY(library.Present());
        QCOMPARE(library.Bind(), TPushLibrary::brLoaded);
    }

    // The card offers Send data only with the library in the folder; a press pushes the open
    // event (its id, the operator's id, its object's id) and notes the outcome.
    void theCardSendsData_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("the right library") << "good" << true << QString() << true;
        QTest::newRow("a foreign library") << "noloadme" << true << "failedToLoadPellmor3" << false;
        QTest::newRow("no library") << "" << false << QString() << false;
    }
    void theCardSendsData() {
        QFETCH(QString, kind);
        QFETCH(bool, offered);
        QFETCH(QString, message);
        QFETCH(bool, pushed);
        ProgramEnglish texts;
        QVERIFY(texts.Load());
        QTemporaryDir folder;
        if (!kind.isEmpty())
            QVERIFY(PutLibrary(folder, kind.toLatin1().constData()));
        const QString path = QDir(folder.path()).filePath(QStringLiteral("Pellmor"));
        TPushLibrary library(path);
        CardDesk d;
        QVERIFY(d.start(fixture));
        d.card()->SetPushLibrary(&library);
        const QString id = d.Prepare();
        QVERIFY(d.Open(id));
        auto* button = W<QPushButton>(d.card(), "sendDataBtn");
        QCOMPARE(!button->isHidden(), offered);
        if (!offered)
            return;
        const int notesBefore = int(d.Notes(id).size());
        button->click();
        if (!message.isEmpty())
            QCOMPARE(d.messages, QStringList{Tr(message)});
        else
            QVERIFY(d.messages.isEmpty());
        const QList<QVariantList> notes = d.Notes(id);
        QCOMPARE(notes.size(), notesBefore + (pushed ? 1 : 0));
        if (pushed) {
            QCOMPARE(notes.last().at(2).toString(), Tr(QStringLiteral("sendDataPressNoteOk")));
            QCOMPARE(notes.last().at(4).toInt(), 0);
            QCOMPARE(LastPush(path),
                     (QList<int>{id.toInt(), d.session.UserId().toInt(), int(d.objectId)}));
        }
        QVERIFY2(texts.Missing().isEmpty(), qPrintable(texts.Missing().join(u',')));
    }
};

QTEST_MAIN(TestPushLibrary)
#include "tst_PushLibrary.moc"
