/*
 * Converts messages to and from JSON and frames them for a byte stream, each frame being a
 * four-byte big-endian length followed by the payload. A message lists its fields through
 * VisitFields, and the same call serves both directions: a writer appends each field to the text,
 * a reader fills it from the parsed object. The class name travels as a field of its own and picks
 * the message to create when decoding. A decoder gathers bytes in pieces of whatever size, cuts
 * out whole frames and passes their payloads to the codec. Writer and reader keep the first error
 * and carry on, so the caller checks it after the visit.
 */
#include "JsonMessageCodec.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QtEndian>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Written before the message's own fields, so that an encoded payload opens with '{"', which
// Resync looks for.
constexpr char ClassKey[] = "Class";

// ---- Writing
// -------------------------------------------------------------------------------------

// Writes the fields in their declared order (a JSON object read back by name does not care,
// but a person reading a capture does).
class JsonWriter : public MessageFields {
public:
    QByteArray out;
    QString error;

    // One flag serves all nesting levels: opening an object sets it, and the first key clears it.
    void Open() {
        out += '{';
        first = true;
    }
    void Close() { out += '}'; }

    void Int(const char* name, int32_t& value) override {
        Key(name);
        out += QByteArray::number(value);
    }
    void Bool(const char* name, bool& value) override {
        Key(name);
        out += value ? "true" : "false";
    }
    void Double(const char* name, double& value) override { Number(name, value); }
    void Single(const char* name, float& value) override { Number(name, value); }
    void Text(const char* name, QString& value) override {
        Key(name);
        String(value.toUtf8());
    }
    void BeginRecord(const char* name) override {
        Key(name);
        // The path only serves error texts, where a nested field is named like outer.inner.
        path << QByteArray(name);
        Open();
    }
    void EndRecord() override {
        Close();
        path.removeLast();
        // An empty record leaves the flag set, and the next field would then lack its comma. With
        // this line the text becomes {"a":{},"b":1}.
        first = false;
    }

private:
    bool first = true;
    QList<QByteArray> path;

    void Key(const char* name) {
        if (!first)
            out += ',';
        first = false;
        String(QByteArray(name));
        out += ':';
    }
    // The shortest text that reads back to the same value.
    template <typename T> void Number(const char* name, T value) {
        Key(name);
        // JSON has no text for infinity or NaN. The 0 only keeps the output well formed while the
        // visit goes on; the error makes EncodePayload discard it all.
        if (!std::isfinite(value)) {
            if (error.isEmpty())
                error = QStringLiteral("%1 is not a finite number")
                            .arg(QString::fromLatin1((path + QList<QByteArray>{name}).join('.')));
            out += '0';
            return;
        }
        if (value == 0)
            value = 0; // no "-0": JSON readers differ on it
        char buffer[64];
        // The value keeps its own type, so a float of 0.1 is written as 0.1; widened to double it
        // would come out as 0.10000000149011612. The result does not depend on the locale.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr - buffer);
    }
    void String(const QByteArray& utf8) {
        out += '"';
        for (const char c : utf8) {
            // Where char is signed, the bytes of a non-ASCII letter are negative and would pass
            // for control characters. As unsigned they are 0x80 or more and are copied unchanged
            // as UTF-8.
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == '\t') {
                out += "\\t";
            } else if (u < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 15];
            } else {
                out += c;
            }
        }
        out += '"';
    }
};

// ---- Reading
// -------------------------------------------------------------------------------------

// Reads the fields by name; a field that is absent keeps its default, one of the wrong type
// makes the whole message malformed.
class JsonReader : public MessageFields {
public:
    explicit JsonReader(QJsonObject object) { objects << std::move(object); }
    QString error;

    // JSON has a single number type, so 3 and 3.0 are both accepted and 3.5 is refused. A null is
    // not the same as an absent field and is refused too. The range is checked before the cast,
    // which is undefined for values outside it.
    void Int(const char* name, int32_t& value) override {
        const QJsonValue v = Value(name);
        if (v.isUndefined())
            return;
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::trunc(d) || d < std::numeric_limits<int32_t>::min() ||
            d > std::numeric_limits<int32_t>::max())
            return Fail(name, "a 32-bit whole number");
        value = static_cast<int32_t>(d);
    }
    void Bool(const char* name, bool& value) override {
        const QJsonValue v = Value(name);
        if (v.isUndefined())
            return;
        if (!v.isBool())
            return Fail(name, "true or false");
        value = v.toBool();
    }
    void Double(const char* name, double& value) override {
        const QJsonValue v = Value(name);
        if (v.isUndefined())
            return;
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return Fail(name, "a finite number");
        value = v.toDouble();
    }
    void Single(const char* name, float& value) override {
        const QJsonValue v = Value(name);
        if (v.isUndefined())
            return;
        const double d = v.toDouble();
        // A number such as 1e39 fits a double but not a float, so it is refused before the cast.
        if (!v.isDouble() || std::abs(d) > std::numeric_limits<float>::max())
            return Fail(name, "a single-precision number");
        value = static_cast<float>(d);
    }
    void Text(const char* name, QString& value) override {
        const QJsonValue v = Value(name);
        if (v.isUndefined())
            return;
        if (!v.isString())
            return Fail(name, "a text");
        value = v.toString();
    }
    void BeginRecord(const char* name) override {
        const QJsonValue v = Value(name);
        // Fail adds the name to the path itself, so it must run before the name is pushed below.
        if (!v.isUndefined() && !v.isObject())
            Fail(name, "an object");
        // An absent or wrong record still pushes an empty object. Its fields then read as absent
        // and keep their defaults, and EndRecord has something to remove.
        objects << (v.isObject() ? v.toObject() : QJsonObject());
        path << QString::fromLatin1(name);
    }
    void EndRecord() override {
        objects.removeLast();
        path.removeLast();
    }

private:
    QList<QJsonObject> objects;
    QStringList path;

    // Looks only in the innermost open record, so BeginRecord and EndRecord must come in pairs.
    QJsonValue Value(const char* name) const { return objects.last().value(QLatin1String(name)); }
    void Fail(const char* name, const char* expected) {
        // Only the first failure is kept, since the visit continues and later ones would hide it.
        if (error.isEmpty())
            error = QStringLiteral("field %1 is not %2")
                        .arg((path + QStringList{QString::fromLatin1(name)}).join(QLatin1Char('.')),
                             QLatin1String(expected));
    }
};

DecodedFrame Malformed(const QString& error) {
    DecodedFrame frame;
    frame.kind = DecodedFrame::Kind::Malformed;
    frame.error = error;
    return frame;
}

// ---- Framing
// -------------------------------------------------------------------------------------

constexpr qsizetype HeaderSize = 4;

// Holds a reference to the codec, which must therefore outlive it. Bytes already used are skipped
// by moving m_offset and are removed from the buffer later.
class JsonDecoder : public MessageDecoder {
public:
    explicit JsonDecoder(const JsonMessageCodec& codec) : m_codec(codec) {}

    void Feed(const char* data, qsizetype size) override {
        if (size > 0)
            m_buffer.append(data, size);
    }

    // Gives at most one frame per call, and nothing when more bytes are needed, so a caller
    // repeats it after Feed until it returns nothing. Losing step is reported once as a malformed
    // frame; the bytes skipped by the search that follows are not reported.
    std::optional<DecodedFrame> Next() override {
        if (m_resync && !Resync())
            return Compacted(std::nullopt);
        if (Available() < HeaderSize)
            return Compacted(std::nullopt);
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
        if (length > quint64(m_codec.MaxPayload())) {
            // No message of ours is this long: the stream is out of step. Look for the next
            // frame (it may start inside these four bytes) rather than wait for gigabytes.
            m_offset += 1;
            m_resync = true;
            return Compacted(Malformed(QStringLiteral("frame length %1 is over the limit of %2")
                                           .arg(length)
                                           .arg(m_codec.MaxPayload())));
        }
        // The offset stays on the header until the whole frame is here. A length of 10 needs 14
        // bytes; with 13 the next call reads the same header again.
        if (Available() < HeaderSize + qsizetype(length))
            return Compacted(std::nullopt);
        const QByteArray payload = m_buffer.mid(m_offset + HeaderSize, length);
        // Moved on before decoding, so a payload that turns out malformed costs only its own frame
        // and the next one is still found.
        m_offset += HeaderSize + length;
        return Compacted(m_codec.DecodePayload(payload));
    }

    qsizetype Buffered() const override { return Available(); }

private:
    const JsonMessageCodec& m_codec;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    bool m_resync = false;

    qsizetype Available() const { return m_buffer.size() - m_offset; }

    // A frame starts with a length within the limit and a payload opening with '{"'. Payload
    // bytes are JSON text, which never holds a zero byte, while every such length starts with
    // one: skipping to the next place where both hold finds the next real frame.
    bool Resync() {
        const auto* bytes = reinterpret_cast<const uchar*>(m_buffer.constData());
        // The test below reads six bytes: the header and two of the payload. With five or fewer
        // left the search stops without dropping them, because a frame may start there, and
        // resumes after the next Feed.
        while (Available() > HeaderSize + 1) {
            const quint32 length = qFromBigEndian<quint32>(bytes + m_offset);
            if (length >= 2 && length <= quint64(m_codec.MaxPayload()) &&
                bytes[m_offset + HeaderSize] == '{' && bytes[m_offset + HeaderSize + 1] == '"') {
                m_resync = false;
                return true;
            }
            ++m_offset;
        }
        return false;
    }

    // Removing used bytes moves the rest of the buffer forward, which would be costly after each
    // small frame. It is done when everything has been used or at least 64 KiB has. The result
    // passed in is already complete and does not point into the buffer.
    template <typename T> T Compacted(T result) {
        if (m_offset > 0 && (m_offset == m_buffer.size() || m_offset >= 64 * 1024)) {
            m_buffer.remove(0, m_offset);
            m_offset = 0;
        }
        return result;
    }
};

} // namespace

JsonMessageCodec::JsonMessageCodec(const MessageRegistry& registry, qsizetype maxPayload)
    : m_registry(registry), m_maxPayload(maxPayload) {}

// An empty result means failure, with the reason in error if given. A successful payload is never
// empty, as it holds at least the class name, and Encode relies on that.
QByteArray JsonMessageCodec::EncodePayload(const ManagerMessage& message, QString* error) const {
    JsonWriter writer;
    writer.Open();
    QString className = QString::fromLatin1(message.ClassName());
    writer.Text(ClassKey, className);
    // The writer only reads the fields.
    const_cast<ManagerMessage&>(message).VisitFields(writer);
    writer.Close();
    if (!writer.error.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(className, writer.error);
        return {};
    }
    return writer.out;
}

QByteArray JsonMessageCodec::Encode(const ManagerMessage& message, QString* error) const {
    const QByteArray payload = EncodePayload(message, error);
    if (payload.isEmpty())
        return {};
    // Uses the same limit as the decoder, which would take a longer frame for a stream out of
    // step.
    if (payload.size() > m_maxPayload) {
        if (error)
            *error = QStringLiteral("%1 of %2 bytes is over the limit of %3")
                         .arg(QLatin1String(message.ClassName()))
                         .arg(payload.size())
                         .arg(m_maxPayload);
        return {};
    }
    // The four bytes are left unset because the next line fills them all. A payload of 300 bytes
    // gets the header 00 00 01 2c.
    QByteArray frame(HeaderSize, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}

// Reports failure in the frame's kind, with no message attached.
DecodedFrame JsonMessageCodec::DecodePayload(const QByteArray& payload) const {
    if (payload.isEmpty())
        return Malformed(QStringLiteral("empty frame"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Malformed(QStringLiteral("not JSON: %1 at %2")
                             .arg(parseError.errorString())
                             .arg(parseError.offset));
    if (!document.isObject())
        return Malformed(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    const QJsonValue className = object.value(QLatin1String(ClassKey));
    if (!className.isString())
        return Malformed(QStringLiteral("no class name"));
    DecodedFrame frame;
    frame.className = className.toString();
    std::unique_ptr<ManagerMessage> message = m_registry.Create(frame.className);
    if (!message) {
        // The JSON itself is sound here, so this is kept apart from Malformed and the name is
        // handed on to the caller.
        frame.kind = DecodedFrame::Kind::UnknownClass;
        return frame;
    }
    JsonReader reader(object);
    message->VisitFields(reader);
    // Checked before the message is handed over; one filled only in part is destroyed on return.
    if (!reader.error.isEmpty())
        return Malformed(QStringLiteral("%1: %2").arg(frame.className, reader.error));
    frame.kind = DecodedFrame::Kind::Message;
    frame.message = std::move(message);
    return frame;
}

// The decoder refers back to this codec for the size limit and for decoding, so it must not be
// used after the codec is gone.
std::unique_ptr<MessageDecoder> JsonMessageCodec::NewDecoder() const {
    return std::make_unique<JsonDecoder>(*this);
}
