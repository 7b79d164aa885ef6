#pragma once
// The finishing notes: the station's ready-made texts a driver picks when he reports an event
// done (NavigatorNotes rows of kind Finishing), and the notes of one finish confirmation that
// the completion popup stores with the alarm event.

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <cstdint>

class ManagerContext;

enum class NoteType : int32_t { Finishing = 16 };

// One finishing note as the notes dialog edits it.
struct NavigatorNote {
    int32_t Id = 0; // NavigatorNotes.id; 0 for a note not stored yet
    QString Text;
    int32_t Position = 0; // 1 for the first note of the list

    bool operator==(const NavigatorNote&) const = default;
    // Two absent notes are equal; an absent note equals nothing else.
    static bool Equals(const NavigatorNote* a, const NavigatorNote* b) {
        if (!a || !b)
            return !a && !b;
        return *a == *b;
    }
};

// Who wrote a note of a completion.
enum class OriginType : uint8_t { Driver = 0, User = 1 };

struct UserNote {
    OriginType Origin = OriginType::User;
    QString Text;
    int32_t ID = 0; // the finishing note's id for the driver's note, 0 for the operator's
    bool operator==(const UserNote&) const = default;
};

// The notes of one finish confirmation, in the order they were added; the popup's grid shows
// them through it (the origin as the popup's origin texts, the text editable for the
// operator's own notes only).
class UserNoteContainer : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { OriginCol, TextCol };
    explicit UserNoteContainer(ManagerContext& context, QObject* parent = nullptr)
        : QAbstractTableModel(parent), FContext(context) {}

    void Add(const UserNote& note);
    void Clear();
    int Count() const { return int(FNotes.size()); }
    const QList<UserNote>& GetInternalList() const { return FNotes; }
    QAbstractItemModel* GetDataSource() { return this; }
    // The texts shown for the two origins.
    void SetOriginTexts(const QString& driver, const QString& user);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ManagerContext& FContext;
    QList<UserNote> FNotes;
    QString FDriverText = QStringLiteral("driver");
    QString FUserText = QStringLiteral("operator");
};
