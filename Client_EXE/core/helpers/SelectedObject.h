#pragma once

#include <QDateTime>
#include <QString>

// The object chosen in the object list and shown on the object card.
class TSelectedObject {
public:
    int State = 0; // 0 subgroup tabs current, 1 they must be rebuilt, 2 a custom object
    QString NumberText;
    int Id = 0;
    int Subgroup = 0;
    int RelationId = 0;
    int MainSubId = 0; // the main subgroup's id; its own id for the main subgroup
    int GroupId = 0;   // 0 unknown

    void Assign(const TSelectedObject& other) { *this = other; }
    QString GetObjectIdText() const { return QString::number(Id); }
    QString GetSubgroupText() const { return QString::number(Subgroup); }
    QString GetRelationIdText() const { return QString::number(RelationId); }
    QString GetGroupIdText() const { return QString::number(GroupId); }
};

// An object and the start of its track, for the map.
struct TPair_OID_Time {
    int ObjectId = 0;
    QDateTime Time;
};
