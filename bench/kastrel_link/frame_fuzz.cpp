// libFuzzer target: bytes as a manager server might send them go through the frame decoder of
// the manager link, in two pieces. Every message it accepts must encode again and read back to
// the same fields.
#include "JsonMessageCodec.h"

#include <cstddef>
#include <cstdint>

namespace {
const JsonMessageCodec& Codec() {
    static const JsonMessageCodec codec;
    return codec;
}

void CheckRoundTrip(const ManagerMessage& message) {
    QString error;
    const QByteArray frame = Codec().Encode(message, &error);
    if (frame.isEmpty())
        __builtin_trap(); // a decoded message always encodes again
    const auto decoder = Codec().NewDecoder();
    decoder->Feed(frame);
    const std::optional<DecodedFrame> again = decoder->Next();
    if (!again || again->kind != DecodedFrame::Kind::Message ||
        Codec().Encode(*again->message) != frame || decoder->Next())
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto decoder = Codec().NewDecoder();
    const auto* bytes = reinterpret_cast<const char*>(data);
    const size_t split = size == 0 ? 0 : data[0] % (size + 1);
    for (const auto& [from, length] : {std::pair{size_t(0), split}, {split, size - split}}) {
        decoder->Feed(bytes + from, qsizetype(length));
        while (std::optional<DecodedFrame> frame = decoder->Next())
            if (frame->kind == DecodedFrame::Kind::Message)
                CheckRoundTrip(*frame->message);
    }
    // Whatever is held waits for the rest of one frame: never more than a frame's worth.
    if (decoder->Buffered() > 4 + Codec().MaxPayload())
        __builtin_trap();
    return 0;
}
