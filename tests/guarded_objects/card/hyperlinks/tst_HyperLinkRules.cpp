// Which stored links are opened: web and file addresses only, and only once the operator has
// confirmed where the link leads. Anything else (a script, a command, a relative path) is
// refused, so that a stored link can never run a program through the system shell.
#include "LinkOpener.h"
#include "OperatorBoxes.h"
#include "TestTexts.h"

#include <QtTest>

namespace {

// Records what would have been opened.
struct TRecordingOpener : ILinkOpener {
    QList<QUrl> Opened;
    // OpenUrl returns this after it has recorded the URL, so with false a failed opening still
    // leaves its entry in Opened.
    bool Works = true;
    bool OpenUrl(const QUrl& url) override {
        Opened << url;
        return Works;
    }
};

} // namespace

// Qt Test calls schemes once for each row of schemes_data; boxes and opener are locals there, so
// no row sees what an earlier one left behind.
class TestHyperLinkRules : public QObject {
    Q_OBJECT
private slots:
    // An empty "opened" also means that OpenHyperLink must return false; "told" lists the message
    // keys in the order they are shown.
    void schemes_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("opened"); // empty: nothing
        QTest::addColumn<QStringList>("told");
        const QStringList asked{QStringLiteral("OpenLinkQuestion")};
        const QStringList refused{QStringLiteral("cantOpenLink")};
        QTest::newRow("http, Yes")
            << "http://plans.example/a.pdf" << int(mrYes) << "http://plans.example/a.pdf" << asked;
        // The blanks around the address must be gone from the opened URL, while the query stays.
        QTest::newRow("https, Yes") << " https://plans.example/a?b=1 " << int(mrYes)
                                    << "https://plans.example/a?b=1" << asked;
        // QUrl writes the scheme in lower case, so the expected text differs from the stored one.
        QTest::newRow("HTTPS upper case")
            << "HTTPS://plans.example/" << int(mrYes) << "https://plans.example/" << asked;
        QTest::newRow("file URL, Yes")
            << "file:///srv/plans/a.pdf" << int(mrYes) << "file:///srv/plans/a.pdf" << asked;
        // The blank is compared as a blank because QUrl::toString() decodes "%20".
        QTest::newRow("absolute path")
            << "/srv/plans/a b.pdf" << int(mrYes) << "file:///srv/plans/a b.pdf" << asked;
        // After No the question is the only message: declining is not reported as a failure.
        QTest::newRow("http, No") << "http://plans.example/a.pdf" << int(mrNo) << QString()
                                  << asked;
        QTest::newRow("file, No") << "file:///srv/plans/a.pdf" << int(mrNo) << QString() << asked;
        // The refused rows answer Yes on purpose: if the question were asked, its key would appear
        // in "told" and the link would be opened.
        QTest::newRow("javascript") << "javascript:alert(1)" << int(mrYes) << QString() << refused;
        QTest::newRow("command") << "cmd /c calc.exe" << int(mrYes) << QString() << refused;
        QTest::newRow("command scheme")
            << "ms-settings:privacy" << int(mrYes) << QString() << refused;
        QTest::newRow("relative path") << "plans/a.pdf" << int(mrYes) << QString() << refused;
        // The file scheme alone is not enough; without a leading slash the path is still relative.
        QTest::newRow("relative file URL")
            << "file:plans/a.pdf" << int(mrYes) << QString() << refused;
        // The third slash already starts the path, so the host is empty.
        QTest::newRow("http without host") << "http:///a.pdf" << int(mrYes) << QString() << refused;
        QTest::newRow("ftp") << "ftp://plans.example/a.pdf" << int(mrYes) << QString() << refused;
        QTest::newRow("resource") << ":/plans/a.pdf" << int(mrYes) << QString() << refused;
        QTest::newRow("empty") << "" << int(mrYes) << QString() << refused;
        QTest::newRow("blank") << "   " << int(mrYes) << QString() << refused;
    }
    void schemes() {
        QFETCH(QString, address);
        QFETCH(int, answer);
        QFETCH(QString, opened);
        QFETCH(QStringList, told);
        // Each text starts with its own key, which lets the test recognise a message by its first
        // line.
        const TestTexts texts(
            {{QStringLiteral("OpenLinkQuestion"), QStringLiteral("OpenLinkQuestion\n%s")},
             {QStringLiteral("cantOpenLink"), QStringLiteral("cantOpenLink")}});
        TAnsweredBoxes boxes;
        boxes.Answer = [&](const TShownMessage&) { return answer; };
        TRecordingOpener opener;
        QCOMPARE(OpenHyperLink(address, opener, &boxes, nullptr), !opened.isEmpty());
        QStringList keys;
        for (const QString& text : boxes.Texts())
            keys << text.section(u'\n', 0, 0);
        QCOMPARE(keys, told);
        // Must come before first() below, which needs a filled list; a failed QCOMPARE leaves the
        // function.
        QCOMPARE(opener.Opened.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty()) {
            QCOMPARE(opener.Opened.first().toString(), opened);
            // The operator saw where it leads before it was opened.
            QVERIFY(boxes.Texts().first().contains(opener.Opened.first().toDisplayString()));
        }
    }

    // A web address nothing can open is reported after the question.
    void openerFails() {
        const TestTexts texts({{QStringLiteral("cantOpenLink"), QStringLiteral("cantOpenLink")}});
        TAnsweredBoxes boxes;
        boxes.Answer = [](const TShownMessage&) { return int(mrYes); };
        TRecordingOpener opener;
        opener.Works = false;
        QVERIFY(!OpenHyperLink(QStringLiteral("https://plans.example/"), opener, &boxes, nullptr));
        // The question and then the failure message; a refused address would show just one.
        QCOMPARE(boxes.Texts().size(), 2);
        QCOMPARE(boxes.Texts().last(), QStringLiteral("cantOpenLink"));
    }
};

// Supplies main(); the .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestHyperLinkRules)
#include "tst_HyperLinkRules.moc"
