#include "ContactPersons.h"

#include <QStringList>

const TPersonColumn PersonColumns[16] = {
    {"phone", 16},   {"phone2", 32},        {"phone3", 32},      {"email", 255},
    {"name", 41},    {"office", 21},        {"address", 71},     {"key", 21},
    {"personid", 0}, {"SendSMS", 0},        {"SendMail", 0},     {"ShowAtWorkTimeOnly", 0},
    {"notes", 255},  {"onvacationfrom", 0}, {"onvacationto", 0}, {"category", 0},
};

namespace {

const QString Component = QStringLiteral("MSCorrespPersonsQuery");

// A column as the statements name it ("key" is a reserved word of the server's SQL).
QString Quoted(const char* column) {
    return u'[' + QLatin1String(column) + u']';
}

// Both values mean the same stored value (the database and the dialog may hand the same
// value over in different types).
bool Same(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b || a.toString() == b.toString();
}

} // namespace

QString PersonIdGetText(const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return QString();
    bool ok = false;
    const qint64 number = stored.toLongLong(&ok);
    return ok ? QString::number(number, 16).toUpper() : QString();
}

QVariant PersonIdSetText(const QVariant& stored, const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QVariant();
    bool ok = false;
    const int number = text.toInt(&ok, 16);
    if (!ok || number < 1 || number > MaxPersonId)
        return stored;
    return number;
}

bool TContactPerson::operator==(const TContactPerson& other) const {
    if (Id != other.Id || Key != other.Key || Position != other.Position)
        return false;
    for (const TPersonColumn& column : PersonColumns)
        if (!Same(Value(column.Name), other.Value(column.Name)))
            return false;
    return true;
}

QVariantMap NewPersonValues() {
    QVariantMap values;
    for (const TPersonColumn& column : PersonColumns)
        values.insert(QLatin1String(column.Name), QVariant());
    for (const char* flag : {"SendSMS", "SendMail", "ShowAtWorkTimeOnly"})
        values.insert(QLatin1String(flag), QStringLiteral("No"));
    return values;
}

void TContactPersonsPart::Load(sql::Connection& db, qint64 objectId) {
    FObjectId = objectId;
    QList<TContactPerson> stored;
    FCategories.clear();
    const sql::ResultSet categories =
        db.queryFirst(QStringLiteral("SELECT id, name FROM personcategories"), {}, {},
                      QStringLiteral("MSPersonCategoriesQuery"));
    for (int row = 0; row < categories.rowCount(); ++row)
        FCategories.append(
            {categories.value(row, 0).toLongLong(), categories.value(row, 1).toString()});
    if (objectId > 0) {
        QStringList columns{QStringLiteral("cp.id"), QStringLiteral("cp.position")};
        for (const TPersonColumn& column : PersonColumns)
            columns << QStringLiteral("cp.") + Quoted(column.Name);
        const sql::ResultSet rs = db.queryFirst(
            QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM corresppersons cp WHERE cp.objectid = :id ORDER BY "
                               "cp.position, cp.id"),
            {{QStringLiteral("id"), objectId}}, {}, Component);
        for (int row = 0; row < rs.rowCount(); ++row) {
            TContactPerson person;
            person.Id = rs.value(row, 0).toLongLong();
            person.Position = rs.value(row, 1).toInt();
            for (int c = 0; c < int(std::size(PersonColumns)); ++c)
                person.Values.insert(QLatin1String(PersonColumns[c].Name), rs.value(row, c + 2));
            stored << person;
        }
    }
    FPersons.Load(stored);
}

void TContactPersonsPart::Clear(qint64 objectId) {
    FObjectId = objectId;
    FPersons.Clear();
}

QString TContactPersonsPart::CategoryName(const QVariant& id) const {
    if (id.isNull())
        return QString();
    for (const auto& [category, name] : FCategories)
        if (category == id.toLongLong())
            return name;
    return QString();
}

qint64 TContactPersonsPart::Add(const QVariantMap& values) {
    TContactPerson person;
    person.Position = int(FPersons.Rows().size()) + 1;
    person.Values = NewPersonValues();
    for (auto it = values.begin(); it != values.end(); ++it)
        person.Values.insert(it.key(), it.value());
    return FPersons.Add(person);
}

void TContactPersonsPart::Change(qint64 key, const QVariantMap& values) {
    const TContactPerson* found = FPersons.Find(key);
    if (!found)
        return;
    TContactPerson person = *found;
    for (auto it = values.begin(); it != values.end(); ++it)
        person.Values.insert(it.key(), it.value());
    FPersons.Change(key, person);
}

void TContactPersonsPart::Delete(qint64 key) {
    if (FPersons.Remove(key))
        Renumber();
}

void TContactPersonsPart::Renumber() {
    // The list in its order numbered 1, 2, 3 ... (the order as read: by position).
    const QList<TContactPerson> persons = FPersons.Rows();
    for (int i = 0; i < persons.size(); ++i) {
        TContactPerson person = persons[i];
        person.Position = i + 1;
        FPersons.Change(person.Key, person);
    }
}

bool TContactPersonsPart::Move(qint64 key, bool up) {
    const QList<TContactPerson>& persons = FPersons.Rows();
    const int index = IndexOf(key);
    if (index < 0 || persons.size() < 2)
        return false;
    const int other = up ? index - 1 : index + 1;
    if (other < 0 || other >= persons.size())
        return false;
    TContactPerson moved = persons[index];
    TContactPerson neighbour = persons[other];
    std::swap(moved.Position, neighbour.Position);
    FPersons.Change(moved.Key, moved);
    FPersons.Change(neighbour.Key, neighbour);
    FPersons.Sort([](const TContactPerson& a, const TContactPerson& b) {
        return a.Position < b.Position;
    });
    return true;
}

void TContactPersonsPart::Write(sql::Connection& db, qint64 objectId) {
    if (objectId <= 0)
        return;
    const auto changes = FPersons.Changes();
    // Only this object's rows are touched, whatever happened to a row meanwhile.
    for (qint64 id : changes.Deleted)
        db.exec(QStringLiteral("DELETE FROM corresppersons WHERE id = :id AND objectid = "
                               ":objectid"),
                {{QStringLiteral("id"), id}, {QStringLiteral("objectid"), objectId}}, {},
                Component);
    QStringList names, markers, assignments;
    for (const TPersonColumn& column : PersonColumns) {
        names << Quoted(column.Name);
        markers << u':' + QLatin1String(column.Name);
        assignments << Quoted(column.Name) + QStringLiteral(" = :") + QLatin1String(column.Name);
    }
    const QString insert = QStringLiteral("INSERT INTO corresppersons (objectid, position, ") +
                           names.join(QStringLiteral(", ")) +
                           QStringLiteral(") VALUES (:objectid, :position, ") +
                           markers.join(QStringLiteral(", ")) + u')';
    const QString update = QStringLiteral("UPDATE corresppersons SET position = :position, ") +
                           assignments.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE id = :id AND objectid = :objectid");
    const auto params = [objectId](const TContactPerson& person) {
        sql::Params params{{QStringLiteral("position"), person.Position},
                           {QStringLiteral("objectid"), objectId}};
        for (const TPersonColumn& column : PersonColumns)
            params.insert(QLatin1String(column.Name), person.Value(column.Name));
        return params;
    };
    for (const TContactPerson& person : changes.Updated) {
        sql::Params values = params(person);
        values.insert(QStringLiteral("id"), person.Id);
        db.exec(update, values, {}, Component);
    }
    for (const TContactPerson& person : changes.Inserted) {
        db.exec(insert, params(person), {}, Component);
        FPersons.Inserted(
            person.Key,
            db.queryFirst(QStringLiteral("SELECT SCOPE_IDENTITY() AS id"), {}, {}, Component)
                .value(0, 0)
                .toLongLong());
    }
}

void TContactPersonsPart::Discard() {
    FPersons.Discard();
}

void TContactPersonsPart::Written() {
    FPersons.Written();
}
