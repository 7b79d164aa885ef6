#pragma once
// The messages exchanged with the patrol manager server. Each class is one message on the wire,
// identified there by its class name; its fields travel under the names below. The plug-in and
// the manager-server stand-in share these classes and their codec (ManagerWire.md in Kastrel/api
// describes the bytes).

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// Walks a message's fields in their wire order; the codec writes or reads through it.
class MessageFields {
public:
    virtual ~MessageFields() = default;
    virtual void Int(const char* name, int32_t& value) = 0;
    virtual void Bool(const char* name, bool& value) = 0;
    virtual void Double(const char* name, double& value) = 0;
    virtual void Single(const char* name, float& value) = 0;
    virtual void Text(const char* name, QString& value) = 0;
    // A nested record: its fields are walked inside Begin/End.
    virtual void BeginRecord(const char* name) = 0;
    virtual void EndRecord() = 0;

    // Enumerations travel as their 32-bit value; a value outside the named ones is kept as it is.
    template <typename E> void Enum(const char* name, E& value) {
        auto raw = static_cast<int32_t>(value);
        Int(name, raw);
        value = static_cast<E>(raw);
    }
};

// The base of every message.
class ManagerMessage {
public:
    virtual ~ManagerMessage() = default;
    virtual const char* ClassName() const = 0;
    virtual void VisitFields(MessageFields&) {}
    virtual std::unique_ptr<ManagerMessage> Clone() const = 0;
};

using ManagerMessagePtr = std::shared_ptr<const ManagerMessage>;
Q_DECLARE_METATYPE(ManagerMessagePtr)

#define KASTREL_MESSAGE(Name)                                                                      \
    static constexpr const char* Class = #Name;                                                    \
    const char* ClassName() const override {                                                       \
        return Class;                                                                              \
    }                                                                                              \
    std::unique_ptr<ManagerMessage> Clone() const override {                                       \
        return std::make_unique<Name>(*this);                                                      \
    }

// The message classes live in their own namespace: two of them share their names with entry
// points of the library (AssignEvent, CheckHealth).
namespace ManagerMessages {

// A position of a driver's terminal.
struct LocationRecord {
    double Latitude = 0;
    double Longitude = 0;
    float Speed = 0;     // km/h
    int32_t Quality = 0; // 2: a valid fix

    void VisitFields(MessageFields& f) {
        f.Double("Latitude", Latitude);
        f.Double("Longitude", Longitude);
        f.Single("Speed", Speed);
        f.Int("Quality", Quality);
    }
};

// The base of the messages about one driver and one of his states.
class CommonMessage : public ManagerMessage {
public:
    int32_t DriverID = 0;
    QString DriverName;
    int32_t StateID = 0; // NavigatorStates.id
    QString StateName;   // a translation key for the default states 1 to 5
    QString StateText;

    void VisitFields(MessageFields& f) override {
        f.Int("DriverID", DriverID);
        f.Text("DriverName", DriverName);
        f.Int("StateID", StateID);
        f.Text("StateName", StateName);
        f.Text("StateText", StateText);
    }
};

enum class AssignmentResult : int32_t {
    DriverTaken = 1, // refused
    Assigned = 2,    // the driver's active event
    Queued = 3,      // behind the driver's active event
    Error = 4,
};

enum class Operation : int32_t { None = 0, EarlyFinish = 1, Cancel = 2 };

enum class OwneshipType : int32_t { Take = 0, Release = 1 };

enum class SetObjectCoordinateResult : int32_t {
    Set = 0,
    ZeroPosition = 1,
    DatabaseError = 2,
    NoObject = 3,
    NoDriver = 4,
};

// Keep-alive, both ways; never handled.
class ManagerPing : public ManagerMessage {
public:
    KASTREL_MESSAGE(ManagerPing)
};

// The server asks for the operator's user id; the plug-in answers with it.
class RPCUserID : public ManagerMessage {
public:
    KASTREL_MESSAGE(RPCUserID)
    int32_t UserID = 0;
    void VisitFields(MessageFields& f) override { f.Int("UserID", UserID); }
};

class RPCDriverStateChanged : public ManagerMessage {
public:
    KASTREL_MESSAGE(RPCDriverStateChanged)
    int32_t DriverID = 0;
    int32_t StateID = 0;
    QString DriverName;
    void VisitFields(MessageFields& f) override {
        f.Int("DriverID", DriverID);
        f.Int("StateID", StateID);
        f.Text("DriverName", DriverName);
    }
};

class StateTimeout : public CommonMessage {
public:
    KASTREL_MESSAGE(StateTimeout)
};

// A driver asks for a new state; the operator's answer goes back in the same class.
class StateRequest : public CommonMessage {
public:
    KASTREL_MESSAGE(StateRequest)
    int32_t NewStateID = 0;
    // The answer's order: the state, its name and text, the driver, the requested state.
    void VisitFields(MessageFields& f) override {
        f.Int("StateID", StateID);
        f.Text("StateName", StateName);
        f.Text("StateText", StateText);
        f.Text("DriverName", DriverName);
        f.Int("DriverID", DriverID);
        f.Int("NewStateID", NewStateID);
    }
};

// A driver reports a completion; the operator's decision goes back in the same message.
class RPCConfirmFinish : public CommonMessage {
public:
    KASTREL_MESSAGE(RPCConfirmFinish)
    bool DoFinish = false;
    int32_t NoteId = 0; // NavigatorNotes.id of the finishing note the driver chose
    void VisitFields(MessageFields& f) override {
        CommonMessage::VisitFields(f);
        f.Bool("DoFinish", DoFinish);
        f.Int("NoteId", NoteId);
    }
};

class DriverGPSChanged : public ManagerMessage {
public:
    KASTREL_MESSAGE(DriverGPSChanged)
    int32_t DriverID = 0;
    QString DriverName;
    LocationRecord NewLocation;
    void VisitFields(MessageFields& f) override {
        f.Int("DriverID", DriverID);
        f.Text("DriverName", DriverName);
        f.BeginRecord("NewLocation");
        NewLocation.VisitFields(f);
        f.EndRecord();
    }
};

// The plug-in asks to take or release a driver; the server answers in the same class.
class OwnershipRequest : public ManagerMessage {
public:
    KASTREL_MESSAGE(OwnershipRequest)
    int32_t DriverID = 0;
    bool OwnershipAllowed = false;
    Operation PendingOperation = Operation::None;
    OwneshipType RequestType = OwneshipType::Take;
    int32_t StateID = 0; // 0: none
    void VisitFields(MessageFields& f) override {
        f.Int("DriverID", DriverID);
        f.Bool("OwnershipAllowed", OwnershipAllowed);
        f.Enum("PendingOperation", PendingOperation);
        f.Enum("RequestType", RequestType);
        f.Int("StateID", StateID);
    }
};

class DriverListChanged : public ManagerMessage {
public:
    KASTREL_MESSAGE(DriverListChanged)
};

class StateListChanged : public ManagerMessage {
public:
    KASTREL_MESSAGE(StateListChanged)
};

class CancelStateRequest : public CommonMessage {
public:
    KASTREL_MESSAGE(CancelStateRequest)
};

// The plug-in asks for a driver to be sent to an alarm event; the server answers with Result.
class AssignEvent : public ManagerMessage {
public:
    KASTREL_MESSAGE(AssignEvent)
    int32_t DriverID = 0;
    int32_t EventID = 0; // events.id
    AssignmentResult Result = AssignmentResult::Error;
    void VisitFields(MessageFields& f) override {
        f.Int("DriverID", DriverID);
        f.Int("EventID", EventID);
        f.Enum("Result", Result);
    }
};

class SetObjectCoordinatesResponse : public ManagerMessage {
public:
    KASTREL_MESSAGE(SetObjectCoordinatesResponse)
    SetObjectCoordinateResult Result = SetObjectCoordinateResult::Set;
    QString ObjectName;
    double Latitude = 0;
    double Longitude = 0;
    void VisitFields(MessageFields& f) override {
        f.Enum("Result", Result);
        f.Text("ObjectName", ObjectName);
        f.Double("Latitude", Latitude);
        f.Double("Longitude", Longitude);
    }
};

class CheckHealth : public ManagerMessage {
public:
    KASTREL_MESSAGE(CheckHealth)
};

class UnassignEvent : public ManagerMessage {
public:
    KASTREL_MESSAGE(UnassignEvent)
    int32_t DriverID = 0;
    int32_t AssignmentID = 0; // NavigatorEvents.id
    int32_t EventID = 0;      // events.id
    void VisitFields(MessageFields& f) override {
        f.Int("DriverID", DriverID);
        f.Int("AssignmentID", AssignmentID);
        f.Int("EventID", EventID);
    }
};

class GenerateEventNote : public ManagerMessage {
public:
    KASTREL_MESSAGE(GenerateEventNote)
    enum class NoteType : int32_t { ActiveCancelled = 0, PendingCancelled = 1, EndedEarly = 2 };
    NoteType NoteKind = NoteType::ActiveCancelled;
    int32_t UserID = 0;
    int32_t DriverID = 0;
    int32_t EventID = 0; // events.id
    void VisitFields(MessageFields& f) override {
        f.Enum("NoteKind", NoteKind);
        f.Int("UserID", UserID);
        f.Int("DriverID", DriverID);
        f.Int("EventID", EventID);
    }
};

// The event's object is to take the driver's present position.
class SetObjectCoordinates : public ManagerMessage {
public:
    KASTREL_MESSAGE(SetObjectCoordinates)
    int32_t DriverID = 0;
    int32_t EventID = 0; // events.id
    void VisitFields(MessageFields& f) override {
        f.Int("DriverID", DriverID);
        f.Int("EventID", EventID);
    }
};

class ZoneListChanged : public ManagerMessage {
public:
    KASTREL_MESSAGE(ZoneListChanged)
};

class NoteListChanged : public ManagerMessage {
public:
    KASTREL_MESSAGE(NoteListChanged)
};

} // namespace ManagerMessages

#undef KASTREL_MESSAGE

// Builds an empty message of a class by its name; every class above is registered.
class MessageRegistry {
public:
    using Factory = std::function<std::unique_ptr<ManagerMessage>()>;

    // The registry of every manager message class.
    static const MessageRegistry& All();

    void Register(const char* className, Factory factory);
    template <typename M> void Register() {
        Register(M::Class, [] { return std::make_unique<M>(); });
    }
    // Null for a class that is not registered.
    std::unique_ptr<ManagerMessage> Create(const QString& className) const;
    QStringList ClassNames() const;

private:
    QHash<QString, Factory> m_factories;
};
