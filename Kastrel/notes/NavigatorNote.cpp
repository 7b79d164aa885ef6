/*
 * Keeps notes in a list whose positions are the table's rows, one column for who wrote the note
 * and one for its text. Adding, clearing and changing the origin texts go through Qt's model
 * signals, so an attached view follows them. Which cells can be edited is decided in flags, and
 * setData relies on that answer.
 */
#include "NavigatorNote.h"

#include "ManagerContext.h"

void UserNoteContainer::Add(const UserNote& note) {
    // The new note goes to the end, so Count() is both the first and the last inserted row: with 2
    // notes stored, row 2 is announced. The append must stay between the begin and end calls.
    beginInsertRows({}, Count(), Count());
    FNotes << note;
    endInsertRows();
}

void UserNoteContainer::Clear() {
    beginResetModel();
    FNotes.clear();
    endResetModel();
}

void UserNoteContainer::SetOriginTexts(const QString& driver, const QString& user) {
    FDriverText = driver;
    FUserText = user;
    // An empty table has no valid index to report.
    if (Count() > 0)
        emit dataChanged(index(0, OriginCol), index(Count() - 1, OriginCol));
}

int UserNoteContainer::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int UserNoteContainer::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant UserNoteContainer::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const UserNote& note = FNotes.at(index.row());
    if (index.column() == OriginCol)
        return note.Origin == OriginType::Driver ? FDriverText : FUserText;
    return note.Text;
}

bool UserNoteContainer::setData(const QModelIndex& index, const QVariant& value, int role) {
    // An invalid index gets no editable bit from flags, so it is refused here before the row is
    // used.
    if (!(flags(index) & Qt::ItemIsEditable) || role != Qt::EditRole)
        return false;
    FNotes[index.row()].Text = value.toString();
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags UserNoteContainer::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && index.column() == TextCol &&
        FNotes.at(index.row()).Origin == OriginType::User)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant UserNoteContainer::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return FContext.Text(section == OriginCol ? QStringLiteral("noteOrigin")
                                              : QStringLiteral("noteText"));
}
