#include "NotesRichText.h"

#include <QColor>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

void AppendText(QByteArray& out, const QString& text) {
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == 0x2028 || u == 0x2029) {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x20) {
            // Signed 16-bit as RTF readers expect.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

} // namespace

QByteArray RichTextFromDocument(const QTextDocument& document) {
    // The colour table: index 0 is the default (auto) colour.
    QList<QColor> colors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor color = format.foreground().color();
                if (!colors.contains(color))
                    colors << color;
            }
        }
    const QFont font = document.defaultFont();
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1257\\deff0{\\fonttbl{\\f0\\fnil\\fcharset186 " +
                     font.family().toUtf8() + ";}}";
    out += "{\\colortbl ;";
    for (const QColor& c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
               "\\blue" + QByteArray::number(c.blue()) + ';';
    out += "}\\uc1\\pard";
    const int defaultSize = font.pointSize() > 0 ? font.pointSize() * 2 : 20;
    out += "\\f0\\fs" + QByteArray::number(defaultSize) + ' ';
    bool firstBlock = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!firstBlock)
            out += "\\par\n";
        firstBlock = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QByteArray on;
            if (format.fontWeight() >= QFont::Bold)
                on += "\\b";
            if (format.fontItalic())
                on += "\\i";
            if (format.fontUnderline())
                on += "\\ul";
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                on += "\\cf" + QByteArray::number(colors.indexOf(format.foreground().color()) + 1);
            if (format.hasProperty(QTextFormat::FontPointSize))
                on += "\\fs" + QByteArray::number(qRound(format.fontPointSize() * 2));
            if (on.isEmpty()) {
                AppendText(out, fragment.text());
            } else {
                out += '{' + on + ' ';
                AppendText(out, fragment.text());
                out += '}';
            }
        }
    }
    out += "}";
    return out;
}
