/*
 * Loads pictures from the program's resources and hands them out as images or icons, fills
 * numbered place-holders in texts, and gives each priority its colour. Images are kept by name for
 * the whole run in one cache, and a mutex guards both the lookup and the loading.
 */
#include "Pictures.h"

#include <QHash>
#include <QMutex>

namespace Pictures {

QImage Image(const QString& name) {
    static QMutex lock;
    static QHash<QString, QImage> loaded;
    QMutexLocker locker(&lock);
    auto it = loaded.find(name);
    if (it == loaded.end()) {
        QImage image(QStringLiteral(":/kastrel/%1.png").arg(name));
        if (!image.isNull())
            image = image.convertToFormat(QImage::Format_ARGB32);
        // A name without a picture is stored as a null image too, so it is looked for in the
        // resources once.
        it = loaded.insert(name, image);
    }
    return *it; // shared until someone writes into a copy
}

QIcon Icon(const QString& name) {
    const QImage image = Image(name);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace Pictures

QString FormatText(const QString& format, const QStringList& arguments) {
    QString result;
    result.reserve(format.size() + 16);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // Doubled braces are tested first, so "{{0}}" comes out as "{0}" and is not read as a
        // place-holder.
        if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && i + 1 < format.size() &&
            format.at(i + 1) == c) {
            result += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('{')) {
            const qsizetype close = format.indexOf(QLatin1Char('}'), i + 1);
            bool ok = false;
            // With one argument, "{1}" is out of range: its brace is copied below and the rest
            // follows as plain text. An inserted argument is not scanned again, so braces inside
            // it stay.
            const int index = close > i ? format.mid(i + 1, close - i - 1).toInt(&ok) : -1;
            if (ok && index >= 0 && index < arguments.size()) {
                result += arguments.at(index);
                i = close;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QColor Pictures::PriorityColor(int priority) {
    switch (priority) {
    case 2:
        return QColor(140, 198, 63);
    case 3:
        return QColor(236, 192, 40);
    case 4:
        return QColor(238, 154, 35);
    case 5:
        return QColor(237, 31, 36);
    default:
        return QColor(84, 185, 78);
    }
}
