#pragma once
// What the map page is sent for the event desk: the markers of the objects whose events the
// operator holds (or of one archived event), the list of objects to follow and their recent
// GPS tracks. Texts are encoded for the page; numbers use a point as decimal separator whatever
// the workstation's locale.

#include "sql/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One object of the markers' statement.
struct TMapObjectRow {
    qint64 Id = 0;
    QVariant Status;
    QVariant Priority; // null: "1"
    double Latitude = 0;
    double Longitude = 0;
    QString ObjectNr;
    QString Name;
    QString Address;
    QString Notes;
    QDateTime ReceivedTime; // the earliest held event's (not for an archived event)
    bool Dynamic = false;
};

// The balloon's captions in the operator's language.
struct TMapBalloonCaptions {
    QString Caption;
    QString Address;
    QString Notes;
};

// The markers' statements: the objects of the events held by the operator, and the one object
// of an archived event. Both bind their value (":userid", ":eventid").
QString HeldEventObjectsSql();
QString ArchivedEventObjectSql();
QList<TMapObjectRow> MapObjectRows(const sql::ResultSet& rows);

// "label;lat;lon;balloon;status;priority;id;dynamic;" for each object, joined by "|".
QString MapMarkerRecord(const TMapObjectRow& row, const TMapBalloonCaptions& captions);
QString MapMarkers(const QList<TMapObjectRow>& rows, const TMapBalloonCaptions& captions);
// ";" and each object's id followed by ";".
QString TrackedObjectsList(const QList<TMapObjectRow>& rows);

// The tracks' statement from each object's earliest held event on, its values bound.
struct TMapTrackQuery {
    QString Text;
    sql::Params Params;
};
TMapTrackQuery MapTrackQuery(const QList<TMapObjectRow>& rows);
// "object_id;lat;lon;date|" for each row of the tracks' statement.
QString MapTracks(const sql::ResultSet& rows);
