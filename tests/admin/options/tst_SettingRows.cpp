// The settings rows of the options dialog: every value stored by the station goes through its
// control and back unchanged (or limited as its row says), typed entries are read in their form,
// and incomplete entries are refused without touching the stored values.
#include "ReactionFrm.h"
#include "SettingControls.h"
#include "SettingRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {
// The control's state as the operator reads it.
QString Shows(const QWidget* control) {
    // Each cast gives null for a control of another class, so the first branch that fits decides
    // the text. A class without a branch shows as "?", which makes the comparison in roundTrip
    // fail instead of passing unnoticed.
    if (const auto* box = qobject_cast<const QCheckBox*>(control))
        return box->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]");
    // A spin box is printed in decimal, so a hex row expected as "1A" can only match when its
    // control is a line edit and reaches the next branch.
    if (const auto* spin = qobject_cast<const QSpinBox*>(control))
        return QString::number(spin->value());
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    // With nothing selected the text is empty. An item carrying data shows that data, as in "id
    // 2", and an item without data shows its position, so a test row tells the two kinds of list
    // apart.
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex() < 0 ? QString()
               : combo->currentData().isValid()
                   ? QStringLiteral("id ") + combo->currentData().toString()
                   : QStringLiteral("item %1").arg(combo->currentIndex());
    // QColor::name() gives "#rrggbb" in lower case, the form the expected colours are written in.
    if (const auto* color = qobject_cast<const TSettingColorButton*>(control))
        return color->Color().name();
    return QStringLiteral("?");
}

// Returns a reference, so there is no value to hand back for an unknown control.
const TSettingRow& Row(const QString& control) {
    const TSettingRow* row = FindSettingRow(control);
    // qFatal ends the whole test program, where QFAIL would only leave a void function. A misspelt
    // control name in a data table therefore stops the run at once.
    if (!row)
        qFatal("no row %s", qPrintable(control));
    return *row;
}
} // namespace

// Drives the rows without a database: TSettingCells holds the stored columns, ShownSetting and
// ShowSettingValue carry a value to a real control, and SettingValueShown and StoreSetting carry
// it back. The data tables name a control, and Row() finds the row that belongs to it.
class TestSettingRows : public QObject {
    Q_OBJECT

    TIdNames reactions{{1, QStringLiteral("Burglary")}, {2, QStringLiteral("Fire")}};
    // Keeps the address of reactions, which is declared before it and so is destroyed after it.
    TSettingLookups lookups;
    // A widget member needs a running QApplication, which QTEST_MAIN creates before it constructs
    // this object.
    QWidget owner;

    // The caller owns the control through the unique_ptr although owner is passed along. A child
    // widget deleted before its parent takes itself off the parent's list, so no second delete
    // follows.
    std::unique_ptr<QWidget> makeControl(const TSettingRow& row) {
        lookups.Reactions = &reactions;
        // The reactions serve as SMS templates too, so the ids 1 and 2 are valid in either list.
        lookups.SmsTemplates = &reactions;
        // "old.wav" from roundTrip_data is left out of this list on purpose of that case: it
        // stands for a stored file the folder no longer has.
        lookups.Sounds = {QStringLiteral("alarm.wav"), QStringLiteral("fire.wav")};
        return std::unique_ptr<QWidget>(CreateSettingControl(row, lookups, &owner));
    }

private slots:
    // Every row has its own control and a column of the settings table; every choice has its
    // items; every row whose control depends on a box names a box of the table.
    void tableIsWellFormed() {
        // Names met so far. The check comes before the insertion, so the second row with the same
        // name is the one reported.
        QSet<QString> controls;
        for (const TSettingRow& row : SettingRows()) {
            const QString name = QString::fromUtf8(row.Control);
            QVERIFY2(!controls.contains(name), qPrintable(name));
            controls << name;
            // These are the names passed to SetCell and Cell, so a row with another column name
            // would have no place for its value.
            QVERIFY2(QStringList({"text", "val1", "val2", "val3"})
                         .contains(QString::fromUtf8(row.Column)),
                     qPrintable(name));
            // A list with fewer than two items would leave the operator nothing to choose.
            if (row.Form == TSettingForm::Item)
                QVERIFY2(SettingItems(row).size() >= 2, qPrintable(name));
            // Equal limits are allowed. Reversed ones would leave no number that satisfies both.
            if (row.Form == TSettingForm::Number)
                QVERIFY2(row.Min <= row.Max, qPrintable(name));
            // A null EnabledBy means the control depends on no other. Otherwise the name has to
            // lead to a row, and that row has to be a check box.
            if (row.EnabledBy) {
                const TSettingRow* box = FindSettingRow(QString::fromUtf8(row.EnabledBy));
                QVERIFY2(box && box->Kind == TSettingControl::Check, qPrintable(name));
            }
        }
        // A save writes every title of the table once.
        for (const QString& title : SettingSaveOrder()) {
            // One matching row is enough, since several controls may share a title and differ in
            // column, as the note event code and its reaction do.
            bool found = false;
            for (const TSettingRow& row : SettingRows())
                found = found || title == QLatin1String(row.Title);
            QVERIFY2(found, qPrintable(title));
        }
    }

    // A stored value shown by its control and stored again: unchanged, or limited as the row
    // says, or the row's default for a value that is missing or malformed.
    void roundTrip_data() {
        // An empty "shown" means that roundTrip skips the display check for that row. The value
        // read back is compared in every case.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedBack");
        QTest::newRow("Yes") << "ClearScreenWhenLoggedOnChk"
                             << "Yes"
                             << "[x]"
                             << "Yes";
        QTest::newRow("No") << "ClearScreenWhenLoggedOnChk"
                            << "No"
                            << "[ ]"
                            << "No";
        // Reading ignores the case, but writing uses one spelling, so "yes" comes back as "Yes".
        QTest::newRow("yes in any case") << "HideEventScreenChk"
                                         << "yes"
                                         << "[x]"
                                         << "Yes";
        // A blank cell counts as off and is written back as an explicit "No".
        QTest::newRow("Yes/No missing") << "enableCh1"
                                        << ""
                                        << "[ ]"
                                        << "No";
        // This box stores 1 or 0 where the ones above store Yes or No. The form belongs to the
        // row, and the value has to return in the form it came in.
        QTest::newRow("1/0 on") << "lockSingleEventChk"
                                << "1"
                                << "[x]"
                                << "1";
        QTest::newRow("1/0 off") << "lockSingleEventChk"
                                 << "0"
                                 << "[ ]"
                                 << "0";
        QTest::newRow("1/0 missing") << "toggleObjectViewChk"
                                     << ""
                                     << "[ ]"
                                     << "0";
        QTest::newRow("seconds") << "ShowEventAfterTimeSpn"
                                 << "45"
                                 << "45"
                                 << "45";
        // 250 is cut to the upper limit 120, and a save then writes 120 over the old value.
        QTest::newRow("seconds above the limit") << "ShowEventAfterTimeSpn"
                                                 << "250"
                                                 << "120"
                                                 << "120";
        // The lower limit works the same way: 0 is raised to 1.
        QTest::newRow("count below the limit") << "alarmEventCountEdt"
                                               << "0"
                                               << "1"
                                               << "1";
        QTest::newRow("archive length not a number") << "NumberOfEventInArchiveSpn"
                                                     << "abc"
                                                     << "0"
                                                     << "0";
        // A missing number takes the row's own default, here 5, rather than the lower limit.
        QTest::newRow("priority missing: default") << "alarmStatePriorityEdt"
                                                   << ""
                                                   << "5"
                                                   << "5";
        QTest::newRow("refresh period") << "refreshIntervalEdt"
                                        << "180"
                                        << "180"
                                        << "180";
        QTest::newRow("refresh period 0 becomes 1") << "refreshIntervalEdt"
                                                    << "0"
                                                    << "1"
                                                    << "1";
        // The refresh period is not cut to the nearest limit: 180 is kept, but 181 falls back to
        // 1, the same result as for 0.
        QTest::newRow("refresh period 181 becomes 1") << "refreshIntervalEdt"
                                                      << "181"
                                                      << "1"
                                                      << "1";
        // The cell holds decimal and the control shows hex: 26 is 1 * 16 + 10, hence "1A", and
        // reading it back gives 26 again.
        QTest::newRow("receiver in hex") << "ReceiverSpn"
                                         << "26"
                                         << "1A"
                                         << "26";
        QTest::newRow("line in hex") << "LineSpn"
                                     << "15"
                                     << "F"
                                     << "15";
        // 16777215 is 16 to the sixth power less one, the largest value that six hex digits can
        // hold.
        QTest::newRow("code of six hex digits") << "NoTestFromObjectSpn"
                                                << "16777215"
                                                << "FFFFFF"
                                                << "16777215";
        // An empty code stays distinct from code 0, so opening and saving must not turn a blank
        // into a number.
        QTest::newRow("hex empty stays empty") << "NotOpenOnTimeEventCodeSpn"
                                               << ""
                                               << ""
                                               << "";
        // The list is matched by the id kept as item data and not by position, so "id 2" is
        // expected here and not "item 1".
        QTest::newRow("reaction id") << "ReactionCm2"
                                     << "2"
                                     << "id 2"
                                     << "2";
        // No display is compared here. What counts is that an unset reaction is stored back as
        // blank and not as the first one in the list.
        QTest::newRow("no reaction") << "reactionCm3"
                                     << ""
                                     << ""
                                     << "";
        // The stored number keeps red in its lowest byte: 255 is 0x0000FF and shows as #ff0000,
        // the reverse of the byte order in the name.
        QTest::newRow("red, low byte") << "OpenedObjectColorImg"
                                       << "255"
                                       << "#ff0000"
                                       << "255";
        // 16711680 is 0xFF0000, so the highest byte is blue.
        QTest::newRow("blue, high byte") << "OpenedObjectColorImg"
                                         << "16711680"
                                         << "#0000ff"
                                         << "16711680";
        // 32896 is 0x008080: red 0x80 in the low byte, green 0x80 in the middle and no blue, which
        // gives #808000.
        QTest::newRow("mixed colour") << "NormalObjectStateColorImg"
                                      << "32896"
                                      << "#808000"
                                      << "32896";
        QTest::newRow("colour not a number: default") << "ClosedObjectColorImg"
                                                      << "x"
                                                      << "#ff0000"
                                                      << "255";
        // The default belongs to the row: this background falls back to 255, while the alarm text
        // below falls back to 0, so the two stay readable together.
        QTest::newRow("alarm background missing: red") << "AlarmStateImg"
                                                       << ""
                                                       << "#ff0000"
                                                       << "255";
        QTest::newRow("alarm text missing: black") << "AlarmStateTextImg"
                                                   << ""
                                                   << "#000000"
                                                   << "0";
        QTest::newRow("closed preferred") << "OpenCloseDBR"
                                          << "1"
                                          << "item 1"
                                          << "1";
        // 7 matches no item, so the first is shown, and a save replaces the 7 with that item's
        // value 0.
        QTest::newRow("unknown preference: first") << "OpenCloseDBR"
                                                   << "7"
                                                   << "item 0"
                                                   << "0";
        // The stored value is not the position here: 0 selects item 1. Code that took the number
        // for the index would swap the two choices.
        QTest::newRow("unchecked is the second item") << "ShowRepeatedOverrideGrp"
                                                      << "0"
                                                      << "item 1"
                                                      << "0";
        QTest::newRow("decimal degrees") << "GPSformatCmb"
                                         << "2"
                                         << "item 2"
                                         << "2";
        QTest::newRow("gps format missing: first") << "GPSformatCmb"
                                                   << ""
                                                   << "item 0"
                                                   << "0";
        QTest::newRow("default map") << "defaultMapGrp"
                                     << "3"
                                     << "item 3"
                                     << "3";
        QTest::newRow("event code") << "ActivateStatusChangeEventMEd"
                                    << "E 130 001"
                                    << "E 130 001"
                                    << "E 130 001";
        QTest::newRow("state name") << "DBEdit1"
                                    << "Open"
                                    << "Open"
                                    << "Open";
        QTest::newRow("sound") << "SoundForNewEventsCmb"
                               << "fire.wav"
                               << ""
                               << "fire.wav";
        // A file that is not in the list must survive an open and save unchanged, or saving some
        // other setting would lose the stored name.
        QTest::newRow("sound not in the folder") << "SoundForNewEventsCmb"
                                                 << "old.wav"
                                                 << ""
                                                 << "old.wav";
    }
    void roundTrip() {
        QFETCH(QString, control);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, storedBack);
        const TSettingRow& row = Row(control);
        TSettingCells cells;
        // Only the row's own column is filled, and the other cells stay blank.
        cells.SetCell(QString::fromUtf8(row.Column), stored);
        const std::unique_ptr<QWidget> w = makeControl(row);
        ShowSettingValue(w.get(), row, ShownSetting(row, cells));
        if (!shown.isEmpty())
            QCOMPARE(Shows(w.get()), shown);
        // The value goes into fresh cells, so a StoreSetting that wrote nothing could not pass on
        // what the first cells still hold.
        TSettingCells back;
        QString problem;
        QVERIFY2(StoreSetting(row, SettingValueShown(w.get(), row), back, &problem),
                 qPrintable(problem));
        QCOMPARE(back.Cell(QString::fromUtf8(row.Column)), storedBack);
    }

    // The object-note event is one code text over three columns.
    void noteEventCodeSplits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("stored"); // val1, val2, val3
        // The text is cut at its blanks: "E 130 001" gives "E", "130" and "001", one part per
        // column, with the leading zeros kept as text.
        QTest::newRow("alarm code") << "E 130 001" << QStringList{"E", "130", "001"};
        QTest::newRow("restore code, hex zone") << "R 401 00A" << QStringList{"R", "401", "00A"};
        QTest::newRow("cleared") << "" << QStringList{"", "", ""};
    }
    void noteEventCodeSplits() {
        QFETCH(QString, typed);
        QFETCH(QStringList, stored);
        const TSettingRow& row = Row(QStringLiteral("cxDBMaskEdit1"));
        TSettingCells cells;
        // Starts from a different code, so a column that StoreSetting failed to overwrite would
        // show up. This matters most for the cleared entry, which has to empty all three.
        cells.Val1 = QStringLiteral("E");
        cells.Val2 = QStringLiteral("999");
        cells.Val3 = QStringLiteral("000");
        cells.Text = QStringLiteral("5"); // the reaction, another control's
        QCOMPARE(ShownSetting(row, cells).toString(), QStringLiteral("E 999 000"));
        // The typed text goes in directly as the value, without a control, so this covers only the
        // splitting and joining.
        QVERIFY(StoreSetting(row, typed, cells));
        QCOMPARE((QStringList{cells.Val1, cells.Val2, cells.Val3}), stored);
        // The text column belongs to another control, and storing the code must leave it alone.
        QCOMPARE(cells.Text, QStringLiteral("5"));
        // Shown again as typed.
        QCOMPARE(ShownSetting(row, cells).toString(), typed);
    }

    // What the operator types, as the control lets him type it, and what is stored.
    void typedEntries_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // Compared only when the entry is accepted. The empty text in the refused rows is a
        // filler.
        QTest::addColumn<QString>("stored");
        QTest::newRow("hex 1A") << "ReceiverSpn"
                                << "1A" << true << "26";
        // Lower case is accepted: "1a" gives 26 just as "1A" does.
        QTest::newRow("hex lower case") << "ReceiverSpn"
                                        << "1a" << true << "26";
        // The "g" is dropped while typing and the "1" before it stays, so the entry is accepted as
        // 1 and not refused.
        QTest::newRow("hex: other letters are not taken") << "ReceiverSpn"
                                                          << "1g" << true << "1";
        // This field holds a single hex digit, so the "F" finds no room and only the 1 is stored.
        QTest::newRow("hex: no more digits than allowed") << "LineSpn"
                                                          << "1F" << true << "1";
        QTest::newRow("event code") << "noRestoreCodeEdt"
                                    << "E 130 001" << true << "E 130 001";
        // The field lets the operator stop halfway, so the incomplete code is caught by
        // StoreSetting and not by the typing.
        QTest::newRow("event code incomplete") << "noRestoreCodeEdt"
                                               << "E 13" << false << "";
        QTest::newRow("object number") << "ObjectNrME"
                                       << "01 - 2 - 0A0B - 00" << true << "01 - 2 - 0A0B - 00";
        QTest::newRow("object number incomplete") << "ObjectNrME"
                                                  << "01 - 2" << false << "";
        QTest::newRow("light input value") << "DriverInputEventCode1ME"
                                           << "1F0" << true << "1F0";
        QTest::newRow("refresh 0 becomes 1") << "refreshIntervalEdt"
                                             << "0" << true << "1";
        QTest::newRow("refresh 500 becomes 1") << "refreshIntervalEdt"
                                               << "500" << true << "1";
        QTest::newRow("refresh 90") << "refreshIntervalEdt"
                                    << "90" << true << "90";
        // With a limit of 120 the entries 9 and 99 are possible, but 999 is not, so the third key
        // is ignored and 99 remains.
        QTest::newRow("seconds: a digit past the limit is not taken") << "ShowEventAfterTimeSpn"
                                                                      << "999" << true << "99";
    }
    void typedEntries() {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        const TSettingRow& row = Row(control);
        // No stored value is shown first, so the control is as CreateSettingControl left it.
        const std::unique_ptr<QWidget> w = makeControl(row);
        TSettingCells cells;
        // "old" marks the cell, so a refused entry that still wrote something would be noticed.
        cells.SetCell(QString::fromUtf8(row.Column), QStringLiteral("old"));
        // A spin box already contains a number. Selecting it lets the first typed key replace it
        // instead of adding digits to it.
        if (auto* spin = qobject_cast<QSpinBox*>(w.get())) {
            spin->selectAll();
            QTest::keyClicks(spin, typed);
            QTest::keyClick(spin, Qt::Key_Enter);
            // Emitted by hand so that whatever is connected to the end of editing has run before
            // the value is read.
            emit spin->editingFinished();
        } else {
            // Typing key by key passes through the field's mask and validator. QLineEdit::setText
            // would bypass a validator and prove nothing about the keys the field refuses.
            QTest::keyClicks(w.get(), typed);
        }
        QString problem;
        QCOMPARE(StoreSetting(row, SettingValueShown(w.get(), row), cells, &problem), accepted);
        if (accepted) {
            QCOMPARE(cells.Cell(QString::fromUtf8(row.Column)), stored);
        } else {
            // A refusal has to come with a text for the operator, and the stored value has to stay
            // as it was.
            QVERIFY(!problem.isEmpty());
            QCOMPARE(cells.Cell(QString::fromUtf8(row.Column)), QStringLiteral("old"));
        }
    }

    void hexConversions_data() {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("hex");
        QTest::newRow("0") << "0"
                           << "0";
        QTest::newRow("26") << "26"
                            << "1A";
        QTest::newRow("255") << "255"
                             << "FF";
        // 4096 is 16 to the third power, so it needs a fourth digit. The zeros after the 1 have to
        // appear, while no zeros are put in front.
        QTest::newRow("4096") << "4096"
                              << "1000";
    }
    void hexConversions() {
        QFETCH(QString, decimal);
        QFETCH(QString, hex);
        QCOMPARE(DecimalToHex(decimal), hex);
        QString back;
        // The way back has to give the same decimal text, so the two conversions are inverse for
        // these values.
        QVERIFY(HexToDecimal(hex, back));
        QCOMPARE(back, decimal);
        // A failed conversion is reported by the result. What it leaves in back is not tested, so
        // callers should look at the result first.
        QVERIFY(!HexToDecimal(QStringLiteral("XYZ"), back));
        // A text that is no number gives an empty string and not "0", in line with the hex fields
        // that stay empty.
        QCOMPARE(DecimalToHex(QStringLiteral("abc")), QString());
    }
};

// QTEST_MAIN rather than the guiless form, since the tests create widgets. The moc include below
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSettingRows)
#include "tst_SettingRows.moc"
