// The core below the windows: no file outside core/ui includes a widget header, in any spelling,
// or a form, so the link, the session and the settings run and are tested without widgets.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {
const QString CoreDir = QStringLiteral(ORVEX_SOURCE_DIR "/Client_EXE/core");

// Every header the Qt Widgets module installs, by file name.
QSet<QString> WidgetHeaders() {
    QSet<QString> names;
    QDir dir(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
    for (const QString& name : dir.entryList(QDir::Files))
        names.insert(name);
    return names;
}

// "file:line: include" for each include in the folder's code that names a widget header
// (with or without the module prefix) or a generated form header.
QStringList WidgetIncludes(const QString& folder, const QSet<QString>& widgetHeaders) {
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^>\"]+)[>\"]"));
    QStringList found;
    QDirIterator it(CoreDir + u'/' + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int lineNumber = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNumber;
            const QRegularExpressionMatch m = include.match(line);
            if (!m.hasMatch())
                continue;
            const QString named = m.captured(1);
            const QString base = named.section(u'/', -1);
            const bool widget = named.startsWith(QLatin1String("QtWidgets")) ||
                                (named == base && widgetHeaders.contains(base)) ||
                                base.startsWith(QLatin1String("ui_"));
            if (widget)
                found << QStringLiteral("%1:%2: %3")
                             .arg(QDir(CoreDir).relativeFilePath(path))
                             .arg(lineNumber)
                             .arg(named);
        }
    }
    return found;
}
} // namespace

class TestCoreLayers : public QObject {
    Q_OBJECT
private slots:
    void widgetHeadersKnown() {
        // The scan below is only as good as this list.
        const QSet<QString> headers = WidgetHeaders();
        QVERIFY(headers.contains(QStringLiteral("QWidget")));
        QVERIFY(headers.contains(QStringLiteral("QMessageBox")));
    }

    void roomsWithoutWidgets_data() {
        QTest::addColumn<QString>("room");
        const QDir core(CoreDir);
        for (const QString& room : core.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (room != QLatin1String("ui"))
                QTest::newRow(qPrintable(room)) << room;
    }
    void roomsWithoutWidgets() {
        QFETCH(QString, room);
        QCOMPARE(WidgetIncludes(room, WidgetHeaders()), QStringList());
    }

    void formsOnlyInUi() {
        QStringList forms;
        QDirIterator it(CoreDir, {QStringLiteral("*.ui")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(CoreDir).relativeFilePath(it.next());
            if (!path.startsWith(QLatin1String("ui/")))
                forms << path;
        }
        QCOMPARE(forms, QStringList());
    }

    void scanFindsWidgetIncludes() {
        // The ui library itself includes widgets, so a scan that finds nothing there is broken.
        QVERIFY(!WidgetIncludes(QStringLiteral("ui"), WidgetHeaders()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCoreLayers)
#include "tst_CoreLayers.moc"
