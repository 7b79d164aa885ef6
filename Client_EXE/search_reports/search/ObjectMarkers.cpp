/*
 * Turns result rows into the one text of marker records that the map page reads.
 * BuildObjectMarkers finds the columns by name, has MarkerPosition judge both coordinates of a row
 * and passes the rows that qualify to ObjectMarkerRecord. That function encodes its texts with
 * MarkerText and writes its numbers with MarkerCoordinate, so a ";" or "|" inside a name cannot
 * pass for a separator. No state is kept between calls.
 */
#include "ObjectMarkers.h"

namespace {

// "&" and "#" must stay out of this set: ObjectMarkerRecord encodes the balloon twice, and the
// second pass would otherwise break up the references of the first.
bool IsSpecial(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u';' || c == u'|';
}

// A negative index stands for an absent column and gives an empty text, so the record is still
// made.
QString Field(const sql::ResultSet& rows, int row, int column) {
    return column >= 0 ? rows.value(row, column).toString() : QString();
}

} // namespace

// The encoding of HTMLEncodeText with the map page's set, written straight into one text: the
// records of a large search are built in one pass.
QString MarkerText(const QString& text) {
    QString encoded;
    encoded.reserve(text.size() + 16);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c > 9999) {
            encoded += u'?';
        } else if (c >= 256 || IsSpecial(c)) {
            // The code is at most 9999 here, so four digits always hold it. Code 337 gives
            // "&#0337" and ";" (59) gives "&#0059", with no closing ";" since that would end the
            // field.
            const char16_t digits[] = {u'&',
                                       u'#',
                                       char16_t(u'0' + c / 1000),
                                       char16_t(u'0' + c / 100 % 10),
                                       char16_t(u'0' + c / 10 % 10),
                                       char16_t(u'0' + c % 10)};
            encoded.append(reinterpret_cast<const QChar*>(digits), 6);
        } else {
            encoded += ch;
        }
    }
    return encoded;
}

QString MarkerCoordinate(double value) {
    // QString::number ignores the system locale, so the decimal sign is "." everywhere.
    const QString text = QString::number(value, 'g', 15);
    const int e = int(text.indexOf(u'e'));
    if (e < 0)
        return text;
    // Very small or very large: the same digits written out, without an exponent.
    QString mantissa = text.left(e);
    // The sign comes off first, so that point counts digits only.
    const bool negative = mantissa.startsWith(u'-');
    if (negative)
        mantissa.remove(0, 1);
    int point = int(mantissa.indexOf(u'.'));
    if (point < 0)
        point = int(mantissa.size());
    const QString digits = QString(mantissa).remove(u'.');
    // Shifts the decimal point by the exponent. "1e-05" has point 1 - 5 = -4, which gives "0." +
    // "0000" + "1"; "1.5e+20" has point 21 and digits "15", so 19 zeros follow.
    point += text.mid(e + 1).toInt();
    QString result;
    if (point <= 0)
        result = QStringLiteral("0.") + QString(-point, u'0') + digits;
    else if (point >= digits.size())
        result = digits + QString(point - digits.size(), u'0');
    else
        result = digits.left(point) + u'.' + digits.mid(point);
    return negative ? u'-' + result : result;
}

std::optional<double> MarkerPosition(const QVariant& stored) {
    if (stored.isNull())
        return std::nullopt;
    bool ok = false;
    // Text is read with "." as the decimal point whatever the locale; "47,5" fails and counts as
    // no position.
    const double value = stored.typeId() == QMetaType::QString
                             ? stored.toString().trimmed().toDouble(&ok)
                             : stored.toDouble(&ok);
    if (!ok || value == 0 || !qIsFinite(value))
        return std::nullopt;
    return value;
}

QString ObjectMarkerRecord(const QString& number, const QString& name, double latitude,
                           double longitude, const QString& address, const QString& notes,
                           const TObjectMarkerLabels& labels) {
    const QString label = MarkerText(number + u' ' + name);
    // The labels go in raw, while the three values are encoded already. The second pass over the
    // whole balloon then encodes the labels, and "<br />" passes through it unchanged.
    const QString balloon = labels.Caption + QStringLiteral(": ") + label +
                            QStringLiteral("<br />") + labels.Address + QStringLiteral(": ") +
                            MarkerText(address) + QStringLiteral("<br />") + labels.Notes +
                            QStringLiteral(": ") + MarkerText(notes);
    // The balloon is encoded once more as a whole: only the labels change, since the
    // references already written hold no character of the set.
    return label + u';' + MarkerCoordinate(latitude) + u';' + MarkerCoordinate(longitude) + u';' +
           MarkerText(balloon) + u';';
}

TObjectMarkerList BuildObjectMarkers(const sql::ResultSet& rows,
                                     const TObjectMarkerLabels& labels) {
    const int number = rows.columnIndex(QStringLiteral("objectnr"));
    const int name = rows.columnIndex(QStringLiteral("name"));
    const int address = rows.columnIndex(QStringLiteral("address"));
    const int notes = rows.columnIndex(QStringLiteral("notes"));
    const int latitude = rows.columnIndex(QStringLiteral("latitude"));
    const int longitude = rows.columnIndex(QStringLiteral("longitude"));
    TObjectMarkerList list;
    QStringList records;
    for (int row = 0; row < rows.rowCount(); ++row) {
        // Without a coordinate column every row ends up in LeftOut.
        const std::optional<double> lat =
            latitude >= 0 ? MarkerPosition(rows.value(row, latitude)) : std::nullopt;
        const std::optional<double> lon =
            longitude >= 0 ? MarkerPosition(rows.value(row, longitude)) : std::nullopt;
        // One unusable coordinate is enough to drop the row, and Count + LeftOut always equals the
        // number of rows.
        if (!lat || !lon) {
            ++list.LeftOut;
            continue;
        }
        // The statement shows a stored wildcard digit "_" as "?" already.
        records << ObjectMarkerRecord(Field(rows, row, number), Field(rows, row, name), *lat, *lon,
                                      Field(rows, row, address), Field(rows, row, notes), labels);
    }
    list.Count = int(records.size());
    list.Records = records.join(u'|');
    return list;
}
