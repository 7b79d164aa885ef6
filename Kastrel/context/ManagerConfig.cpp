/*
 * Converts the settings record to XML and back. Parse runs a Reader over the bytes: it checks the
 * root element, then hands the children one by one to ReadField, which converts each known
 * element's text by its field's type and stores it in a result that began as a fresh record. The
 * first malformed value clears a flag that stops the reading loops, and the caller gets nothing
 * instead of a half-filled record. Serialize writes the elements in a fixed order, and both
 * directions share the two flag tables, so the tooltip names cannot drift apart.
 */
#include "ManagerConfig.h"

#include "secret/ProtectedText.h"

#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <iterator>
#include <limits>

namespace ManagerConfigFile {
namespace {

// XML Schema forms: "true"/"false" (also "1"/"0"), numbers in the invariant form.
std::optional<bool> ParseBool(const QString& text) {
    const QString t = text.trimmed();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    // Case matters: "True", "yes" or an empty element end up here, and the reader then rejects the
    // whole document.
    return std::nullopt;
}

// Reads 64 bits first and then checks T's own range, so a number that is too large is refused, not
// wrapped: for uint16_t "65535" passes, "65536" and "-1" give nothing. T's limits must themselves
// fit in qlonglong for the comparison to hold.
template <typename T> std::optional<T> ParseInteger(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < qlonglong(std::numeric_limits<T>::min()) ||
        value > qlonglong(std::numeric_limits<T>::max()))
        return std::nullopt;
    return T(value);
}

// Checks the syntax alone, not a range; a decimal comma, as in "52,5", gives nothing.
std::optional<double> ParseDouble(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok); // QString::toDouble is locale-free
    if (!ok)
        return std::nullopt;
    return value;
}

QString BoolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
// The shortest digits that read back as the same double, so repeated loading and saving does not
// shift the map position: 0.1 is written as "0.1".
QString DoubleText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A tooltip's element list: one flag an element, by name, in the file's order.
template <typename Settings> struct Flag {
    const char* Name;
    // A pointer to member, so one table can read or write the flag in whichever record it is
    // applied to.
    bool Settings::*Field;
};
// Reading finds a row by name, so the order matters for writing alone. A new flag needs a row here
// to be both saved and loaded.
const Flag<DriverTooltipSettings> DriverFlags[] = {
    {"ShowName", &DriverTooltipSettings::ShowName},
    {"ShowSpeed", &DriverTooltipSettings::ShowSpeed},
    {"ShowLatitude", &DriverTooltipSettings::ShowLatitude},
    {"ShowLongitude", &DriverTooltipSettings::ShowLongitude}};
const Flag<ObjectTooltipSettings> ObjectFlags[] = {
    {"ShowName", &ObjectTooltipSettings::ShowName},
    {"ShowNumber", &ObjectTooltipSettings::ShowNumber},
    {"ShowAddress", &ObjectTooltipSettings::ShowAddress},
    {"ShowLatitude", &ObjectTooltipSettings::ShowLatitude},
    {"ShowLongitude", &ObjectTooltipSettings::ShowLongitude}};

template <typename Settings, std::size_t N>
void WriteFlags(QXmlStreamWriter& xml, const QString& list, const Settings& settings,
                const Flag<Settings> (&flags)[N]) {
    xml.writeStartElement(list);
    for (const Flag<Settings>& flag : flags)
        xml.writeTextElement(QString::fromLatin1(flag.Name), BoolText(settings.*flag.Field));
    xml.writeEndElement();
}

// Good for one Read: the stream is used up, and the result and the failure flag build up along the
// way.
class Reader {
public:
    explicit Reader(const QByteArray& xml) : xml(xml) {}

    std::optional<ReadResult> Read() {
        if (!xml.readNextStartElement() || xml.name() != QLatin1String("ManagerConfig"))
            return std::nullopt;
        while (ok && xml.readNextStartElement())
            ReadField();
        // The loop also ends when the XML itself is broken, because readNextStartElement then
        // returns false just as it does at the root's end tag; hasError tells the two apart.
        if (xml.hasError() || !ok)
            return std::nullopt;
        return result;
    }

private:
    QXmlStreamReader xml;
    ReadResult result;
    bool ok = true;

    // readElementText leaves the stream at the element's end tag, ready for the next sibling. A
    // child element inside the value is a stream error, which Read picks up at the end.
    template <typename T, typename Parser> void Set(T& field, Parser parse) {
        const auto value = parse(xml.readElementText());
        if (value)
            field = *value;
        else
            ok = false;
    }
    // Taken as it stands, outer spaces included; an empty element gives an empty string.
    void SetText(QString& field) { field = xml.readElementText(); }

    // Each branch has to consume its element to the end tag, or the loop in Read would lose its
    // level. When an element occurs twice, the later one wins.
    void ReadField() {
        ManagerConfig& c = result.Config;
        const auto name = xml.name();
        if (name == QLatin1String("ServerPort"))
            Set(c.ServerPort, ParseInteger<uint16_t>);
        else if (name == QLatin1String("ServerIP"))
            SetText(c.ServerIP);
        else if (name == QLatin1String("SQLServer"))
            SetText(c.SQLServer);
        else if (name == QLatin1String("SQLUserName"))
            SetText(c.SQLUserName);
        else if (name == QLatin1String("SQLPassword"))
            ReadPassword();
        else if (name == QLatin1String("HistoryTime"))
            Set(c.HistoryTime, ParseInteger<uint16_t>);
        else if (name == QLatin1String("InactiveTime"))
            Set(c.InactiveTime, ParseInteger<uint16_t>);
        else if (name == QLatin1String("Language"))
            SetText(c.Language);
        else if (name == QLatin1String("MapLatitude"))
            Set(c.MapLatitude, ParseDouble);
        else if (name == QLatin1String("MapLongitude"))
            Set(c.MapLongitude, ParseDouble);
        else if (name == QLatin1String("MapZoom"))
            Set(c.MapZoom, ParseDouble);
        else if (name == QLatin1String("ShowDriverTooltip"))
            Set(c.ShowDriverTooltip, ParseBool);
        else if (name == QLatin1String("ShowObjectTooltip"))
            Set(c.ShowObjectTooltip, ParseBool);
        else if (name == QLatin1String("DriverTooltipElements"))
            ReadFlags(c.DriverTooltipElements, DriverFlags);
        else if (name == QLatin1String("ObjectTooltipElements"))
            ReadFlags(c.ObjectTooltipElements, ObjectFlags);
        else if (name == QLatin1String("MapProviderIndex"))
            Set(c.MapProviderIndex, ParseInteger<int32_t>);
        else if (name == QLatin1String("EventFinishAction"))
            Set(c.EventFinishAction, ParseBool);
        else
            xml.skipCurrentElement(); // MapProviderName is derived from the index; others unknown
    }

    // An undecodable password does not fail the parse: it is left empty and flagged, so the other
    // settings survive.
    void ReadPassword() {
        const auto password =
            secret::unprotectText(xml.readElementText(), secret::LegacyForm::PlainText);
        result.Config.SQLPassword = password.value_or(QString());
        result.PasswordCorrupted = !password.has_value();
    }

    template <typename Settings, std::size_t N>
    void ReadFlags(Settings& settings, const Flag<Settings> (&flags)[N]) {
        // Ends at the list's own end tag, or right after the first malformed flag.
        while (ok && xml.readNextStartElement()) {
            const auto name = xml.name();
            const auto flag = std::find_if(std::begin(flags), std::end(flags), [&](const auto& f) {
                return name == QLatin1String(f.Name);
            });
            if (flag != std::end(flags))
                Set(settings.*flag->Field, ParseBool);
            else
                xml.skipCurrentElement();
        }
    }
};

} // namespace

std::optional<ReadResult> Parse(const QByteArray& xml) {
    return Reader(xml).Read();
}

QByteArray Serialize(const ManagerConfig& c) {
    // Done before any output, so a failure to protect the password leaves no partial document
    // behind.
    const QString password = secret::protectText(c.SQLPassword);
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("ManagerConfig"));
    xml.writeTextElement(QStringLiteral("ServerPort"), QString::number(c.ServerPort));
    xml.writeTextElement(QStringLiteral("ServerIP"), c.ServerIP);
    xml.writeTextElement(QStringLiteral("SQLServer"), c.SQLServer);
    xml.writeTextElement(QStringLiteral("SQLUserName"), c.SQLUserName);
    xml.writeTextElement(QStringLiteral("SQLPassword"), password);
    xml.writeTextElement(QStringLiteral("HistoryTime"), QString::number(c.HistoryTime));
    xml.writeTextElement(QStringLiteral("InactiveTime"), QString::number(c.InactiveTime));
    xml.writeTextElement(QStringLiteral("Language"), c.Language);
    xml.writeTextElement(QStringLiteral("MapLatitude"), DoubleText(c.MapLatitude));
    xml.writeTextElement(QStringLiteral("MapLongitude"), DoubleText(c.MapLongitude));
    xml.writeTextElement(QStringLiteral("MapZoom"), DoubleText(c.MapZoom));
    xml.writeTextElement(QStringLiteral("ShowDriverTooltip"), BoolText(c.ShowDriverTooltip));
    xml.writeTextElement(QStringLiteral("ShowObjectTooltip"), BoolText(c.ShowObjectTooltip));
    WriteFlags(xml, QStringLiteral("DriverTooltipElements"), c.DriverTooltipElements, DriverFlags);
    WriteFlags(xml, QStringLiteral("ObjectTooltipElements"), c.ObjectTooltipElements, ObjectFlags);
    // ReadField skips this element, so a parsed record carries the default name whatever the file
    // says.
    xml.writeTextElement(QStringLiteral("MapProviderName"), c.MapProviderName);
    xml.writeTextElement(QStringLiteral("MapProviderIndex"), QString::number(c.MapProviderIndex));
    xml.writeTextElement(QStringLiteral("EventFinishAction"), BoolText(c.EventFinishAction));
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace ManagerConfigFile
