/*
 * Round-trips manager messages through JsonMessageCodec and checks the bytes in between. Samples()
 * supplies the filled messages; roundTrip encodes each, checks the four-byte length and, where one
 * is given, the exact JSON, then decodes the frame and compares both sides as the text lists that
 * Fields() makes. The remaining tests either hand a single payload to DecodePayload or feed a byte
 * stream to a decoder and drain it with DecodeAll after every Feed. The codec is shared by the
 * test methods, while the state of a stream sits in its decoder, so each stream starts with a new
 * one from NewDecoder().
 */
#include "JsonMessageCodec.h"

#include <QtEndian>
#include <QtTest>

#include <cmath>

using namespace ManagerMessages;

namespace {

// Every field of a message as text, nested records as "Record.Field".
class Dump : public MessageFields {
public:
    QStringList out;
    void Int(const char* n, int32_t& v) override { Add(n, QString::number(v)); }
    void Bool(const char* n, bool& v) override { Add(n, v ? "true" : "false"); }
    // 17 significant digits tell any two different doubles apart, so a value that lost its last
    // bit on the way gives a different line.
    void Double(const char* n, double& v) override { Add(n, QString::number(v, 'g', 17)); }
    // Nine digits do the same for a float: 12.3f is listed as 12.3000002.
    void Single(const char* n, float& v) override { Add(n, QString::number(v, 'g', 9)); }
    void Text(const char* n, QString& v) override { Add(n, v); }
    // The prefix holds one level only: "NewLocation" makes the next fields "NewLocation.Latitude"
    // and so on until EndRecord clears it. A record inside a record would lose the outer name.
    void BeginRecord(const char* n) override { prefix = QString::fromLatin1(n) + u'.'; }
    void EndRecord() override { prefix.clear(); }

private:
    QString prefix;
    void Add(const char* n, const QString& v) { out << prefix + QLatin1String(n) + u'=' + v; }
};

// The class name goes first, so two messages of different classes never compare equal, even when
// neither has fields.
QStringList Fields(const ManagerMessage& m) {
    Dump d;
    // VisitFields hands out writable references, which is why it needs a non-const message. Dump
    // only reads them, so the caller's message stays as it was.
    const_cast<ManagerMessage&>(m).VisitFields(d);
    return QStringList{QString::fromLatin1(m.ClassName())} + d.out;
}

// Builds a frame by hand, so that payloads the codec would not write can be put on the stream. The
// length counts the payload without the four header bytes; an empty payload gives four zero bytes.
QByteArray Frame(const QByteArray& payload) {
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), header.data());
    return header + payload;
}

// The fill function receives the concrete class, so a generic lambda can set that class's own
// fields before the message is handed on as a ManagerMessagePtr.
template <typename M, typename F> ManagerMessagePtr Make(F fill) {
    auto m = std::make_shared<M>();
    fill(*m);
    return m;
}

// Works for any class that has these five members. The texts hold a non-ASCII letter, quotes, a
// line break, a tab and a backslash, so a message filled here also tests JSON escaping and UTF-8.
template <typename M> void FillCommon(M& m) {
    m.DriverID = 12;
    m.DriverName = QStringLiteral("Ekipažas \"12\"");
    m.StateID = 5;
    m.StateName = QStringLiteral("confirmCompletion");
    m.StateText = QStringLiteral("Line 1\nLine 2\t\\end");
}

// Takes frames until Next() has none ready. One Feed may complete several frames or none, so
// asking only once could leave finished frames behind.
std::vector<DecodedFrame> DecodeAll(MessageDecoder& decoder) {
    std::vector<DecodedFrame> out;
    while (std::optional<DecodedFrame> f = decoder.Next())
        out.push_back(std::move(*f));
    return out;
}

// One filled message of every class, with the exact payload of those a manager server must
// read (empty: not pinned).
struct Sample {
    const char* row;
    ManagerMessagePtr message;
    QByteArray json;
};
// Builds new messages on each call. A newly registered class needs a row here, and the count in
// everyRegisteredClassIsInTheTable has to follow.
QList<Sample> Samples() {
    QList<Sample> rows;
    rows << Sample{"ManagerPing", Make<ManagerPing>([](auto&) {}),
                   QByteArray(R"({"Class":"ManagerPing"})")};
    rows << Sample{"RPCUserID", Make<RPCUserID>([](auto& m) { m.UserID = 7; }),
                   QByteArray(R"({"Class":"RPCUserID","UserID":7})")};
    rows << Sample{"RPCDriverStateChanged", Make<RPCDriverStateChanged>([](auto& m) {
                       m.DriverID = 3;
                       m.StateID = 2;
                       m.DriverName = QStringLiteral("Ona");
                   }),
                   QByteArray(R"({"Class":"RPCDriverStateChanged","DriverID":3,"StateID":2,)"
                              R"("DriverName":"Ona"})")};
    rows << Sample{"StateTimeout", Make<StateTimeout>([](auto& m) { FillCommon(m); }),
                   QByteArray()};
    rows << Sample{
        "StateRequest", Make<StateRequest>([](auto& m) {
            FillCommon(m);
            m.NewStateID = 4;
        }),
        QByteArray(R"({"Class":"StateRequest","StateID":5,"StateName":"confirmCompletion",)"
                   // Escapes in an ordinary literal: Qt's moc misreads \" in raw ones.
                   "\"StateText\":\"Line 1\\nLine 2\\t\\\\end\",\"DriverName\":\"Ekipažas "
                   "\\\"12\\\"\","
                   R"("DriverID":12,"NewStateID":4})")};
    rows << Sample{"RPCConfirmFinish", Make<RPCConfirmFinish>([](auto& m) {
                       FillCommon(m);
                       m.DoFinish = true;
                       m.NoteId = 31;
                   }),
                   QByteArray()};
    rows << Sample{"DriverGPSChanged", Make<DriverGPSChanged>([](auto& m) {
                       m.DriverID = 9;
                       m.DriverName = QStringLiteral("Petras");
                       // The latitude has more digits than a float can hold, so it shows that
                       // coordinates stay double. The speed is a float and must be written as
                       // 12.3, not as its widened value 12.300000190734863.
                       m.NewLocation = LocationRecord{54.6871234567891, -25.2797, 12.3f, 2};
                   }),
                   QByteArray(R"({"Class":"DriverGPSChanged","DriverID":9,"DriverName":"Petras",)"
                              R"("NewLocation":{"Latitude":54.6871234567891,"Longitude":-25.2797,)"
                              R"("Speed":12.3,"Quality":2}})")};
    rows << Sample{"OwnershipRequest", Make<OwnershipRequest>([](auto& m) {
                       m.DriverID = 4;
                       m.OwnershipAllowed = true;
                       // Enumerations travel as numbers: Cancel is written as 2 and Release,
                       // below, as 1. The zero StateID is written too, not left out.
                       m.PendingOperation = Operation::Cancel;
                       m.RequestType = OwneshipType::Release;
                       m.StateID = 0;
                   }),
                   QByteArray(R"({"Class":"OwnershipRequest","DriverID":4,"OwnershipAllowed":true,)"
                              R"("PendingOperation":2,"RequestType":1,"StateID":0})")};
    rows << Sample{"DriverListChanged", Make<DriverListChanged>([](auto&) {}), QByteArray()};
    rows << Sample{"StateListChanged", Make<StateListChanged>([](auto&) {}), QByteArray()};
    rows << Sample{"CancelStateRequest", Make<CancelStateRequest>([](auto& m) { FillCommon(m); }),
                   QByteArray()};
    rows << Sample{"AssignEvent", Make<AssignEvent>([](auto& m) {
                       m.DriverID = 2;
                       m.EventID = 1001;
                       m.Result = AssignmentResult::Queued;
                   }),
                   QByteArray(R"({"Class":"AssignEvent","DriverID":2,"EventID":1001,"Result":3})")};
    rows << Sample{"SetObjectCoordinatesResponse", Make<SetObjectCoordinatesResponse>([](auto& m) {
                       m.Result = SetObjectCoordinateResult::NoDriver;
                       m.ObjectName = QStringLiteral("UAB Šimkus");
                       m.Latitude = 54.1;
                       // Far below the smallest float, so this value would come back as 0 if it
                       // passed through single precision.
                       m.Longitude = 1e-300;
                   }),
                   QByteArray()};
    rows << Sample{"CheckHealth", Make<CheckHealth>([](auto&) {}), QByteArray()};
    rows << Sample{"UnassignEvent", Make<UnassignEvent>([](auto& m) {
                       m.DriverID = 2;
                       m.AssignmentID = 77;
                       // The smallest 32-bit value, written as a subtraction because 2147483648
                       // does not fit an int and the minus sign would be applied only afterwards.
                       m.EventID = -2147483647 - 1;
                   }),
                   QByteArray(R"({"Class":"UnassignEvent","DriverID":2,"AssignmentID":77,)"
                              R"("EventID":-2147483648})")};
    rows << Sample{
        "GenerateEventNote", Make<GenerateEventNote>([](auto& m) {
            m.NoteKind = GenerateEventNote::NoteType::EndedEarly;
            m.UserID = 7;
            m.DriverID = 2;
            // The largest 32-bit value; with the smallest one in UnassignEvent it covers both ends
            // of the range.
            m.EventID = 2147483647;
        }),
        QByteArray(R"({"Class":"GenerateEventNote","NoteKind":2,"UserID":7,"DriverID":2,)"
                   R"("EventID":2147483647})")};
    rows << Sample{"SetObjectCoordinates", Make<SetObjectCoordinates>([](auto& m) {
                       m.DriverID = 2;
                       m.EventID = 5;
                   }),
                   QByteArray(R"({"Class":"SetObjectCoordinates","DriverID":2,"EventID":5})")};
    rows << Sample{"ZoneListChanged", Make<ZoneListChanged>([](auto&) {}), QByteArray()};
    rows << Sample{"NoteListChanged", Make<NoteListChanged>([](auto&) {}), QByteArray()};
    return rows;
}

} // namespace

// The wire format of the manager link: every class round trip, the exact bytes of the ones a
// manager server must read, and the decoder's handling of bad input.
class TestManagerMessages : public QObject {
    Q_OBJECT
    JsonMessageCodec codec;

private slots:
    void roundTrip_data() {
        QTest::addColumn<ManagerMessagePtr>("message");
        QTest::addColumn<QByteArray>("json");
        for (const Sample& sample : Samples())
            QTest::newRow(sample.row) << sample.message << sample.json;
    }
    void roundTrip() {
        QFETCH(ManagerMessagePtr, message);
        QFETCH(QByteArray, json);
        QString error;
        const QByteArray frame = codec.Encode(*message, &error);
        QVERIFY2(!frame.isEmpty(), qPrintable(error));
        // The header counts what follows it. {"Class":"ManagerPing"} is 23 bytes, so its frame is
        // 27 bytes long and begins with 0, 0, 0, 23.
        QCOMPARE(qFromBigEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
        // Rows without pinned JSON skip the byte check and are judged by the round trip alone.
        if (!json.isEmpty())
            QCOMPARE(frame.mid(4), json);
        const auto decoder = codec.NewDecoder();
        decoder->Feed(frame);
        const std::vector<DecodedFrame> frames = DecodeAll(*decoder);
        // A failed QCOMPARE returns from the test, so frames[0] below is read only when it exists.
        QCOMPARE(frames.size(), size_t(1));
        QCOMPARE(int(frames[0].kind), int(DecodedFrame::Kind::Message));
        QCOMPARE(Fields(*frames[0].message), Fields(*message));
    }

    // Comparing the sorted lists catches a registered class without a sample, a sample without
    // registration and a class sampled twice. ClassNames() has to return its names in sorted order
    // for this.
    void everyRegisteredClassIsInTheTable() {
        QStringList tested;
        for (const Sample& sample : Samples())
            tested << QString::fromLatin1(sample.message->ClassName());
        tested.sort();
        QCOMPARE(tested, MessageRegistry::All().ClassNames());
        // The fixed count catches a class dropped from the registry and from Samples() together,
        // which the comparison above would let through.
        QCOMPARE(tested.size(), 19);
        for (const QString& name : tested)
            QCOMPARE(QString::fromLatin1(MessageRegistry::All().Create(name)->ClassName()), name);
    }

    // A server may leave out fields it has no value for, and add its own.
    void missingFieldsKeepTheirDefaultsAndExtraFieldsAreIgnored() {
        // "Class" stands second on purpose: the order of the keys must not matter, and Result has
        // to be applied although it comes before the class name.
        const DecodedFrame f = codec.DecodePayload(
            R"({"Result":2,"Class":"AssignEvent","Version":3,"Extra":{"a":[1,2]}})");
        QCOMPARE(int(f.kind), int(DecodedFrame::Kind::Message));
        const auto* m = dynamic_cast<const AssignEvent*>(f.message.get());
        QVERIFY(m);
        QCOMPARE(m->Result, AssignmentResult::Assigned);
        // DriverID is not in the payload and stays 0.
        QCOMPARE(m->DriverID, 0);
        // An enumeration value nobody named is kept for the handler to judge.
        const DecodedFrame g = codec.DecodePayload(R"({"Class":"AssignEvent","Result":9})");
        QCOMPARE(int(dynamic_cast<const AssignEvent*>(g.message.get())->Result), 9);
    }

    // An unknown class has a kind of its own, apart from Malformed. The name is handed back and
    // there is no message.
    void unknownClassIsToldApart() {
        const DecodedFrame f = codec.DecodePayload(R"({"Class":"DriverSentAPostcard","x":1})");
        QCOMPARE(int(f.kind), int(DecodedFrame::Kind::UnknownClass));
        QCOMPARE(f.className, QStringLiteral("DriverSentAPostcard"));
        QVERIFY(!f.message);
    }

    // Each row pairs a payload with a piece of the error text, which malformedPayloads looks for
    // with contains(), so the rest of the wording may change.
    void malformedPayloads_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray() << "empty frame";
        QTest::newRow("not json") << QByteArray("\x01garbage\xff") << "not JSON";
        QTest::newRow("array") << QByteArray("[1,2]") << "not a JSON object";
        QTest::newRow("no class") << QByteArray(R"({"DriverID":1})") << "no class name";
        QTest::newRow("class not text") << QByteArray(R"({"Class":5})") << "no class name";
        QTest::newRow("text for a number")
            << QByteArray(R"({"Class":"RPCUserID","UserID":"7"})") << "field UserID";
        QTest::newRow("fraction for a whole number")
            << QByteArray(R"({"Class":"RPCUserID","UserID":7.5})") << "field UserID";
        // One more than 2147483647, the largest value an int32_t holds.
        QTest::newRow("over 32 bits")
            << QByteArray(R"({"Class":"RPCUserID","UserID":2147483648})") << "field UserID";
        QTest::newRow("number for true or false")
            << QByteArray(R"({"Class":"RPCConfirmFinish","DoFinish":1})") << "field DoFinish";
        // 1e300 is a valid double but far beyond the float maximum of about 3.4e38. The error
        // names a nested field with a dot, as Dump does.
        QTest::newRow("speed beyond single precision")
            << QByteArray(R"({"Class":"DriverGPSChanged","NewLocation":{"Speed":1e300}})")
            << "field NewLocation.Speed";
        // 1e999 does not fit even a double. It is reported as broken JSON, without a field name.
        QTest::newRow("number beyond double precision")
            << QByteArray(R"({"Class":"SetObjectCoordinatesResponse","Latitude":1e999})")
            << "not JSON";
        QTest::newRow("record not an object")
            << QByteArray(R"({"Class":"DriverGPSChanged","NewLocation":[54.6,25.2]})")
            << "field NewLocation";
        QTest::newRow("null text")
            << QByteArray(R"({"Class":"StateTimeout","StateName":null})") << "field StateName";
        // The byte 0xC3 opens a two-byte UTF-8 sequence and must be followed by 0x80 to 0xBF,
        // which 0x28 is not. In the literal the escape ends before "Health" only because H is no
        // hex digit.
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"Class\":\"Check\xc3\x28Health\"}") << "not JSON";
    }
    void malformedPayloads() {
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        const DecodedFrame f = codec.DecodePayload(payload);
        QCOMPARE(int(f.kind), int(DecodedFrame::Kind::Malformed));
        QVERIFY2(f.error.contains(error), qPrintable(f.error));
        QVERIFY(!f.message);
    }

    // JSON has no way to write NaN, so Encode returns an empty frame and names the field in the
    // error.
    void numbersThatJsonCannotCarryAreRefused() {
        DriverGPSChanged m;
        m.NewLocation.Latitude = std::nan("");
        QString error;
        QVERIFY(codec.Encode(m, &error).isEmpty());
        QVERIFY2(error.contains(QStringLiteral("NewLocation.Latitude")), qPrintable(error));
    }

    void tooLongToFrameIsRefused() {
        // With a limit of 64 bytes, the 100 letters of StateText alone are too many, whatever the
        // other fields add.
        const JsonMessageCodec small(MessageRegistry::All(), 64);
        StateTimeout m;
        m.StateText = QString(100, u'x');
        QString error;
        QVERIFY(small.Encode(m, &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("over the limit")));
    }

    // TCP hands bytes over in any pieces: one byte at a time gives the same frames.
    void framesSurviveAnySplit() {
        QByteArray stream;
        for (int i = 1; i <= 20; ++i) {
            DriverGPSChanged m;
            m.DriverID = i;
            m.NewLocation.Latitude = 54 + i / 100.0;
            stream += codec.Encode(m);
        }
        const auto decoder = codec.NewDecoder();
        QList<int> ids;
        for (const char c : stream) {
            // The address of the loop variable is passed, and its value changes with the next
            // byte, so the decoder must have taken the byte over before Feed returns.
            decoder->Feed(&c, 1);
            for (const DecodedFrame& f : DecodeAll(*decoder))
                ids << dynamic_cast<const DriverGPSChanged&>(*f.message).DriverID;
        }
        QCOMPARE(ids.size(), 20);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(ids[i], i + 1);
        // Nothing may be left over once the last frame is complete.
        QCOMPARE(decoder->Buffered(), 0);
    }

    // Each bad frame is reported once and the frames after it still come through.
    void badFramesLeaveTheStreamReadable_data() {
        // "reports" is the number of decoded frames that are not messages; the test puts the bad
        // bytes between two good frames.
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<int>("reports");
        QTest::newRow("garbage payload") << Frame("\x01garbage\xff") << 1;
        QTest::newRow("empty frame") << Frame(QByteArray()) << 1;
        QTest::newRow("unknown class") << Frame(R"({"Class":"Nope"})") << 1;
        QByteArray huge(4, Qt::Uninitialized);
        // 0x80000000 is 2147483648, one more than a signed 32-bit integer holds, so the length
        // must be read as unsigned. The body never comes: the next frame follows at once or after
        // a little text, and a decoder that waited for the whole length would swallow it.
        qToBigEndian<quint32>(0x80000000u, huge.data());
        QTest::newRow("2 GiB length") << huge << 1;
        QTest::newRow("2 GiB length and text") << huge + QByteArray(300, 'z') << 1;
        QTest::newRow("2 GiB length and json") << huge + QByteArray(R"({"Class":"x"})") << 1;
        QByteArray justOver(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(JsonMessageCodec::DefaultMaxPayload + 1), justOver.data());
        // The declared length is one short: the frame's last byte is taken for a header.
        QByteArray oneShort = Frame(R"({"Class":"RPCUserID","UserID":5})");
        // The payload is 32 bytes and the frame 36, so 31 is declared. The first 31 bytes lack the
        // closing brace and make the first report. The brace, 0x7D, then joins the first three
        // zero bytes of the next header and reads as the length 0x7D000000, which makes the
        // second.
        qToBigEndian<quint32>(quint32(oneShort.size() - 5), oneShort.data());
        QTest::newRow("length one short") << oneShort << 2;
        QTest::newRow("just over the limit") << justOver + QByteArray(1000, '{') << 1;
    }
    void badFramesLeaveTheStreamReadable() {
        QFETCH(QByteArray, bad);
        QFETCH(int, reports);
        RPCUserID before, after;
        before.UserID = 1;
        after.UserID = 2;
        const QByteArray stream = codec.Encode(before) + bad + codec.Encode(after);
        // Pieces of one byte, of three bytes, which cut the four-byte header in two, and the whole
        // stream at once. The result must be the same each time.
        for (const int piece : {1, 3, int(stream.size())}) {
            const auto decoder = codec.NewDecoder();
            std::vector<DecodedFrame> frames;
            for (qsizetype at = 0; at < stream.size(); at += piece) {
                decoder->Feed(stream.mid(at, piece));
                for (DecodedFrame& f : DecodeAll(*decoder))
                    frames.push_back(std::move(f));
            }
            QList<int> users;
            int other = 0;
            for (const DecodedFrame& f : frames) {
                if (f.kind == DecodedFrame::Kind::Message)
                    users << dynamic_cast<const RPCUserID&>(*f.message).UserID;
                else
                    ++other;
            }
            // The parentheses keep the macro from splitting the list at its comma. Both good
            // frames must come through, in order, around the bad one.
            QCOMPARE(users, (QList<int>{1, 2}));
            QCOMPARE(other, reports);
        }
    }

    // A peer that really sends a body over the limit costs no memory: it is skipped as it comes.
    void anOversizedBodyIsNotKept() {
        const auto decoder = codec.NewDecoder();
        QByteArray header(4, Qt::Uninitialized);
        // 0x10000000 declares a body of 256 MiB.
        qToBigEndian<quint32>(0x10000000u, header.data());
        decoder->Feed(header);
        // The report comes from the header alone, before any of the body has arrived.
        QCOMPARE(int(decoder->Next()->kind), int(DecodedFrame::Kind::Malformed));
        const QByteArray body(1024 * 1024, 'a');
        for (int i = 0; i < 8; ++i) {
            decoder->Feed(body);
            // The body is skipped silently: no second report, and only a few bytes may be held
            // back although each Feed brings 1 MiB.
            QVERIFY(!decoder->Next());
            QVERIFY(decoder->Buffered() < 16);
        }
        // Only 8 of the declared 256 MiB have come, yet a proper frame that follows must still be
        // recognised.
        decoder->Feed(codec.Encode(CheckHealth()));
        const std::optional<DecodedFrame> f = decoder->Next();
        QVERIFY(f && f->kind == DecodedFrame::Kind::Message);
        QCOMPARE(f->message->ClassName(), "CheckHealth");
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestManagerMessages)
#include "tst_ManagerMessages.moc"
