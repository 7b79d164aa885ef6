// The preview (navigation, the caller's export button, printing, closing from outside as the
// server's "LockArchive" does) and the designer (add, move, resize, bind, font, save).
#include "EventFixture.h"
#include "PdfTools.h"

#include "report/DesignerDialog.h"
#include "report/Output.h"
#include "report/PreviewDialog.h"
#include "report/ReportError.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace report;

namespace {
// Hands each text key back unchanged, for the dialogs that take a translation function, so that no
// language file is needed.
QString key(const QString& k) {
    return k;
}

// Takes the position in the widget's own coordinates. The set of held buttons is empty on release,
// because Qt reports the state after the event. sendEvent() returns only when the widget has
// handled the event, so the caller can check the result on its next line.
void mouse(QWidget* w, QEvent::Type type, QPointF at) {
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Goes through a halfway point before the end. Shifts added up wrongly show in the result: counted
// from the press point each time, a drag of 20 would give 10 + 20 = 30.
void drag(QWidget* w, QPointF from, QPointF to) {
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, (from + to) / 2);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}

// Returns an index into the canvas's areas, which is not to be taken for an index into the
// template's bands. Header areas are passed over, so the body of the band is found; -1 means that
// there is none.
int areaOf(const DesignCanvas* canvas, BandType type) {
    for (int i = 0; i < canvas->areas().size(); ++i)
        if (canvas->areas()[i].band->type == type && !canvas->areas()[i].header)
            return i;
    return -1;
}
} // namespace

class TestReportUi : public QObject {
    Q_OBJECT
private slots:
    void previewNavigatesAndRunsTheExportButton() {
        PreviewDialog preview(makeEventReport(numberedEvents(30), {}).render(), key);
        QCOMPARE(preview.currentPage(), 0);
        auto* pageBox = preview.findChild<QSpinBox*>(QStringLiteral("PageEdt"));
        QVERIFY(pageBox);
        // Thirty events fill two pages. The box counts pages from 1 while currentPage() counts
        // from 0, so the value 2 below is page 1 there.
        QCOMPARE(pageBox->maximum(), 2);
        pageBox->setValue(2);
        QCOMPARE(preview.currentPage(), 1);
        preview.setPage(7); // past the end: the last page
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(pageBox->value(), 2);
        // 100 %: an A4 page at the screen's resolution.
        const QImage shown = preview.shownPage();
        // Dividing by the pixel ratio gives logical pixels, by the resolution inches, and 25.4
        // turns those into millimetres. At 96 dpi a width of 794 gives 794 / 96 * 25.4 = 210.08,
        // rounded to 210.
        QCOMPARE(qRound(shown.width() / shown.devicePixelRatio() / preview.logicalDpiX() * 25.4),
                 210);
        QVERIFY(!isBlank(shown));

        int exports = 0;
        QAction* button =
            preview.setExportButton(QIcon(), QStringLiteral("CSV"), [&] { ++exports; });
        QVERIFY(button->isVisible());
        // The action must be a child of the preview and carry this object name, or findChild()
        // would not return it.
        QCOMPARE(preview.findChild<QAction*>(QStringLiteral("ExportAct")), button);
        button->trigger();
        QCOMPARE(exports, 1);
    }

    void closedFromOutsideAsIfTheOperatorHad() {
        // The list of open previews is shared by the whole program, so any left by an earlier test
        // would spoil the count below.
        QVERIFY(PreviewDialog::openPreviews().isEmpty());
        bool maximised = false;
        bool modal = false;
        int listed = 0;
        {
            // The preview lives in a block of its own so that it is destroyed before the last
            // check looks for open previews.
            PreviewDialog preview(makeEventReport(numberedEvents(3), {}).render(), key);
            // showModal() blocks, so the closing is queued beforehand and runs from the dialog's
            // own event loop. The findings are only stored here and checked afterwards: a failing
            // QVERIFY would leave just the lambda, closeAll() would not run and the dialog would
            // stay open.
            QTimer::singleShot(0, [&] {
                maximised = preview.windowState() & Qt::WindowMaximized;
                modal = QApplication::activeModalWidget() == &preview;
                listed = int(PreviewDialog::openPreviews().size());
                PreviewDialog::closeAll(); // what the "LockArchive" handler calls
            });
            // Closing from outside must give the same result as dismissing the dialog.
            QCOMPARE(preview.showModal(), int(QDialog::Rejected));
        }
        QVERIFY(maximised);
        QVERIFY(modal);
        QCOMPARE(listed, 1);
        QVERIFY(PreviewDialog::openPreviews().isEmpty());
    }

    void printsThroughTheSamePaint() {
        PreviewDialog preview(makeEventReport(numberedEvents(30), {}).render(), key);
        QTemporaryDir dir;
        // From 0 to 0 prints the whole report, two pages; from 2 to 2 prints the second page
        // alone. The first number also goes into the file name, so the two runs write different
        // files.
        for (const auto& [from, to, pages] : {std::tuple{0, 0, 2}, std::tuple{2, 2, 1}}) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            const QString path = dir.filePath(QStringLiteral("printed%1.pdf").arg(from));
            printer.setOutputFileName(path);
            QVERIFY(preview.print(printer, from, to));
            QCOMPARE(pdfPages(path), pages);
            // In the second run the PDF has a single page, yet it must still read "Page 2 of 2":
            // the numbering comes from the report, not from the range printed.
            QVERIFY(pdfText(path, pages).contains(QStringLiteral("Page 2 of 2")));
        }
    }

    void notesPrintInsideTheirMargins() {
        // The card's notes: 3.17 cm at the sides, 2.54 cm at the top and bottom, two copies.
        QTextDocument notes;
        // "Raktai" is the first word and occurs once, so it marks the start of each copy. The 120
        // numbered words make lines long enough to wrap at the right margin.
        QString html = QStringLiteral("<p><b>Raktai</b> pas budėtoją.</p><p>");
        for (int i = 0; i < 120; ++i)
            html += QStringLiteral("žodis%1 ").arg(i);
        notes.setHtml(html + QStringLiteral("</p>"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printText(notes, printer, QMarginsF(31.7, 25.4, 31.7, 25.4), 2);
        // The text fits one page, so two pages mean two copies.
        QCOMPARE(pdfPages(path), 2);
        // Millimetres become PDF points, 72 to the inch: the left margin is at 31.7 / 25.4 * 72 =
        // 89.9 and the right one at 178.3 / 25.4 * 72 = 505.4.
        const double left = 31.7 / 25.4 * 72;
        const double right = (210 - 31.7) / 25.4 * 72;
        for (int page : {1, 2}) {
            const PdfWord first = findWord(pdfWords(path), QStringLiteral("Raktai"), page);
            QVERIFY(qAbs(first.xMin - left) < 1.5);
            // One inch from the top is 72 points. The tolerance is wider than at the side, since
            // the top of a word's box also depends on the font.
            QVERIFY(qAbs(first.yMin - 25.4 / 25.4 * 72) < 4);
        }
        // Covers the words of both copies; 1.5 points is about half a millimetre.
        for (const PdfWord& w : pdfWords(path)) {
            QVERIFY2(w.xMin >= left - 1.5 && w.xMax <= right + 1.5, qPrintable(w.text));
        }
        // The last word must be in the second copy too, so that copy is complete and not cut
        // short.
        QVERIFY(pdfText(path, 2).contains(QStringLiteral("žodis119")));
    }

    void designerAddsBindsSetsTheFontAndSaves() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("EventsReport.rtm"));
        Report r = makeEventReport(numberedEvents(2), {});
        DesignerDialog designer(r, path, key);
        DesignCanvas* canvas = designer.canvas();
        const int detail = areaOf(canvas, BandType::Detail);
        QVERIFY(detail >= 0);
        // An element of -1 selects the band itself, and the new element then goes into that band.
        canvas->select({detail, -1});
        // The old count is also the index of the element added next, which is what the selection
        // must show afterwards. In the edited template the detail band is number 2, whatever its
        // area on the canvas.
        const int before = int(designer.edited().bands[2].elements.size());
        QVERIFY(designer.addElement(ElementType::Text));
        QCOMPARE(canvas->selection().element, before);
        // Binding turns the text element into a field, as the type read back from the file shows.
        QVERIFY(designer.bindField(QStringLiteral("ReportData"), QStringLiteral("receivedtime")));
        FontSpec font;
        font.family = QStringLiteral("DejaVu Sans Mono");
        font.size = 7;
        font.bold = true;
        font.fixedPitch = true;
        QVERIFY(designer.setElementFont(font));
        QVERIFY(designer.moveSelected(QRectF(120, 5, 50, 4)));
        QVERIFY(designer.addBand(BandType::Summary));
        QVERIFY(!designer.addBand(BandType::Title)); // one title only
        QVERIFY(designer.isModified());
        QVERIFY(designer.save());
        QVERIFY(!designer.isModified());

        // Read back from disk, so the checks below cover what was written and not what the
        // designer holds in memory.
        const Template saved = loadTemplate(path);
        const Element& e = saved.bands[2].elements.last();
        QCOMPARE(e.type, ElementType::Field);
        QCOMPARE(e.source, QStringLiteral("ReportData"));
        QCOMPARE(e.field, QStringLiteral("receivedtime"));
        QCOMPARE(e.font, font);
        QCOMPARE(e.rect, QRectF(120, 5, 50, 4));
        QVERIFY(saved.findBand(BandType::Summary));
        // The report prints with the saved layout at once.
        QCOMPARE(r.templatePath(), path);
        // The report is not loaded again: save() must have given it the new template. The text is
        // the first event's receivedtime, printed by the element just added.
        QVERIFY(r.render()
                    .pageLines(0)
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("2026-03-01 10:00:00.000")));

        // Removing the element and then the summary band.
        canvas->select({detail, int(designer.edited().bands[2].elements.size()) - 1});
        designer.removeSelected();
        QCOMPARE(designer.edited().bands[2].elements.size(), before);
        // The area is looked up again because the summary band was added after the first search.
        // With -1 as the element, removeSelected() takes away the whole band.
        canvas->select({areaOf(canvas, BandType::Summary), -1});
        designer.removeSelected();
        QVERIFY(!designer.edited().findBand(BandType::Summary));
    }

    void designerMovesAndResizesWithTheMouse() {
        Report r = makeEventReport(numberedEvents(2), {});
        DesignerDialog designer(r, QStringLiteral("unused.rtm"), key);
        DesignCanvas* canvas = designer.canvas();
        const int detail = areaOf(canvas, BandType::Detail);
        const double px = canvas->pixelsPerMm();
        // The "MARKED" text, 40 x 4 mm at (150, 5).
        const QRectF marked = canvas->elementRect(detail, 1);
        // A drag from the middle moves the element: 20 mm to the left takes x from 150 to 130 and
        // leaves the size alone. Canvas positions are pixels, hence the factor px.
        drag(canvas, marked.center(), marked.center() + QPointF(-20 * px, 0));
        // Nothing was selected beforehand; the press itself picks the element.
        QCOMPARE(canvas->selection(), (DesignCanvas::Selection{detail, 1}));
        QCOMPARE(designer.edited().bands[2].elements[1].rect, QRectF(130, 5, 40, 4));
        // The rectangle is read again because the element has moved. Pulling its lower right
        // corner by 10 and 2 mm makes 40 x 4 into 50 x 6, with the upper left corner fixed.
        const QRectF moved = canvas->elementRect(detail, 1);
        drag(canvas, moved.bottomRight(), moved.bottomRight() + QPointF(10 * px, 2 * px));
        QCOMPARE(designer.edited().bands[2].elements[1].rect, QRectF(130, 5, 50, 6));
        // The band's lower edge sets its height.
        const double bottom = canvas->elementRect(detail, 0).top() + 10 * px;
        // The first element's top stands for the band's top, so the edge lies 10 mm below it and
        // the drag makes 10 + 5 = 15. The press is 50 pixels left of the text, which now reaches
        // down to 5 + 6 = 11 mm, past the edge, and could otherwise catch the mouse.
        drag(canvas, QPointF(moved.left() - 50, bottom),
             QPointF(moved.left() - 50, bottom + 5 * px));
        QCOMPARE(designer.edited().bands[2].height, 15.0);
        QVERIFY(designer.isModified());
    }

    void designerSaveFailureIsShownAndLogged() {
        QTemporaryDir dir;
        Report r = makeEventReport(numberedEvents(1), {});
        // The folder "missing" is not created, so the file cannot be written.
        const QString path = dir.filePath(QStringLiteral("missing/EventsReport.rtm"));
        // The prefix shows that the message went through the translation function before it was
        // shown.
        DesignerDialog designer(r, path, [](const QString& k) { return QStringLiteral("T:") + k; });
        QStringList shown, logged;
        designer.setShowMessage([&](const QString& text) { shown.append(text); });
        designer.setLog([&](const QString& line) { logged.append(line); });
        QVERIFY(!designer.save());
        QCOMPARE(shown, QStringList{QStringLiteral("T:The report template could not be saved.")});
        // The log line names the file, while the message for the operator above does not.
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().contains(path));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(r.templatePath(), QString()); // the report keeps the template it had
    }
};

QTEST_MAIN(TestReportUi)
#include "tst_ReportUi.moc"
