// libFuzzer target: bytes as the server might send them go through the line splitter, the code
// page, the field parser, the command table and the confirmed-command buffer.
#include "OperatorMessages.h"
#include "Session.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "TimeoutBuffer.h"
#include "WireText.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {
// The operator answers every box OK.
struct OkBoxes : IOperatorMessages {
    int Show(const TShownMessage&) override { return mrOk; }
    void ShowConnectWait() override {}
    void HideConnectWait() override {}
};

struct Fixture {
    int argc = 1;
    char name[16] = "link_fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    OkBoxes boxes;
    TSession session; // operator 7, "ona"
    TConnectionsModule module{&session};
    TTimeoutBuffer buffer{[](const QString&) { return true; }};
    TClientCommandHandler table{&module, &session};
    TWireCodec codec;

    Fixture() {
        module.SetTimeoutBuffer(&buffer);
        session.SetUserId(QStringLiteral("7"));
        session.SetUserName(QStringLiteral("ona"));
        session.Messages.Connect(&boxes);
        module.Messages.Connect(&boxes);
        table.Messages.Connect(&boxes);
        for (int i = 0; i < 50; ++i)
            module.SendReloadObject(i); // pending numbers for echoes to hit
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture;
    TLineSplitter splitter(4096);
    splitter.Feed(reinterpret_cast<const char*>(data), qsizetype(size),
                  [](const QByteArray& bytes) {
                      const QString line = f->codec.Decode(bytes);
                      SplitCommandFields(line);
                      f->table.ProcessCommand(line);
                  });
    return 0;
}
