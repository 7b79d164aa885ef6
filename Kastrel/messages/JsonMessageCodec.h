#pragma once
// The wire format of the manager link: a 4-byte big-endian payload length, then the payload,
// one JSON object in UTF-8 holding the class name under "Class" and the message's fields under
// their own names (Kastrel/api/ManagerWire.md).

#include "MessageCodec.h"

class JsonMessageCodec : public MessageCodec {
public:
    // Our messages are a few hundred bytes; a length above this cannot be one of them.
    static constexpr qsizetype DefaultMaxPayload = 1024 * 1024;

    explicit JsonMessageCodec(const MessageRegistry& registry = MessageRegistry::All(),
                              qsizetype maxPayload = DefaultMaxPayload);

    QByteArray Encode(const ManagerMessage& message, QString* error = nullptr) const override;
    std::unique_ptr<MessageDecoder> NewDecoder() const override;

    // The payload alone (the JSON text), and one payload read back.
    QByteArray EncodePayload(const ManagerMessage& message, QString* error = nullptr) const;
    DecodedFrame DecodePayload(const QByteArray& payload) const;

    qsizetype MaxPayload() const { return m_maxPayload; }

private:
    const MessageRegistry& m_registry;
    qsizetype m_maxPayload;
};
