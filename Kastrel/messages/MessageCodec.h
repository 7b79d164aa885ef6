#pragma once
// How manager messages become bytes and back. The link and the manager-server stand-in speak
// through this interface only, so another wire format can be put in its place by an adapter.

#include "ManagerMessages.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// One frame taken off the stream.
struct DecodedFrame {
    enum class Kind {
        Message,      // `message` holds it
        UnknownClass, // a well-formed message of a class nobody registered (`className`)
        Malformed,    // dropped; `error` says why
    };
    Kind kind = Kind::Malformed;
    ManagerMessagePtr message;
    QString className;
    QString error;
};

// Cuts one connection's incoming bytes into frames. A bad frame never stops the ones after it.
class MessageDecoder {
public:
    virtual ~MessageDecoder() = default;
    virtual void Feed(const char* data, qsizetype size) = 0;
    void Feed(const QByteArray& bytes) { Feed(bytes.constData(), bytes.size()); }
    // The next frame, or nothing until more bytes arrive.
    virtual std::optional<DecodedFrame> Next() = 0;
    // Bytes held while waiting for the rest of a frame.
    virtual qsizetype Buffered() const = 0;
};

class MessageCodec {
public:
    virtual ~MessageCodec() = default;
    // The whole frame of one message; empty (with `error` set) when it cannot be encoded.
    virtual QByteArray Encode(const ManagerMessage& message, QString* error = nullptr) const = 0;
    virtual std::unique_ptr<MessageDecoder> NewDecoder() const = 0;
};
