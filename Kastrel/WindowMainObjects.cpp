// Guarded objects on the dispatch map: the object-marker bar and the object menus, the loading
// of the object query's rows onto the map, switching the markers on and off, the four state
// filters (mirrored between the menu and the bar), and the reads with which the window answers
// the map's object layer.
#include "WindowMain.h"

#include "ImageButton.h"
#include "KastrelTranslator.h"
#include "ManagerContext.h"
#include "ManagerQueries.h"
#include "MapControl.h"
#include "ObjectQueryCheck.h"
#include "Pictures.h"
#include "sql/ResultSet.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <stdexcept>

namespace {

QString Bool(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The bar's pictures: the state picture on a plain square, lighter while the pointer is over
// it, darker while it is held or toggled on.
QImage ButtonPicture(const QImage& picture, const QColor& ground) {
    // An invalid ground colour means no square at all, which is how the normal look is made.
    QImage image(22, 22, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (ground.isValid()) {
        painter.setPen(ground.darker(140));
        painter.setBrush(ground);
        // The half-pixel offset puts the one-pixel outline on pixel centres: it runs from 0.5 to
        // 21.5 and so fills pixels 0 to 21 without being cut off.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 21, 21), 3, 3);
    }
    // The picture is centred: one 16 pixels wide starts at (22 - 16) / 2 = 3. A picture wider than
    // 22 gets a negative start and loses its edges.
    painter.drawImage(QPoint((22 - picture.width()) / 2, (22 - picture.height()) / 2), picture);
    return image;
}

void SetPictures(ImageButton* button, const QImage& picture) {
    button->SetImageNormal(ButtonPicture(picture, QColor()));
    button->SetImageOver(ButtonPicture(picture, QColor(229, 241, 251)));
    button->SetImageDown(ButtonPicture(picture, QColor(160, 200, 235)));
    button->SetImageToggle(ButtonPicture(picture, QColor(190, 220, 245)));
    button->setFixedSize(22, 22);
}

// Null, empty text and text that is no number all become 0, so the readers below can treat 0 as
// "no value" without checking further.
int IntOrZero(const QVariant& value) {
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())
               ? 0
               : value.toInt();
}

} // namespace

// ---- The bar and the menus ----------------------------------------------------------------------

void WindowMain::BuildObjectBar(QWidget* bar) {
    // FStateFilters must be filled before this runs. It creates the filter buttons and the markers
    // box, which ConnectObjectMenus then uses, so the bar has to be built before the menus are
    // connected.
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(3);
    auto* label = new QLabel(QStringLiteral("Show objects on the map"), bar);
    label->setObjectName(QStringLiteral("showObjectsLab"));
    row->addWidget(label);
    const auto imageButton = [&](const char* name, const char* hint, const QImage& picture) {
        auto* button = new ImageButton(bar, &FContext);
        button->setObjectName(QLatin1String(name));
        button->Hint = QLatin1String(hint);
        button->ShowHint = true;
        SetPictures(button, picture);
        row->addWidget(button);
        return button;
    };
    auto* filter = imageButton("useObjectFilterImg", "useObjectFilter",
                               Pictures::Image(QStringLiteral("target")));
    auto* all = imageButton("showAllObjectsImg", "showAllObjects",
                            Pictures::Image(QStringLiteral("Target_Audience_icon")));
    connect(filter, &QAbstractButton::clicked, this, [this] {
        FContext.Log(QStringLiteral("Show objects filter button click."));
        OpenObjectFilter();
    });
    // The query is stored before ShowObjectsOnMap, which reads it back through
    // BaseObjectMarkerQuery.
    connect(all, &QAbstractButton::clicked, this, [this] {
        SetBaseObjectMarkerQuery(ManagerQueries::Query_GetAllBaseObjects);
        ShowObjectsOnMap();
    });
    row->addSpacing(8);
    // The filters were made with the menus, in the visible-state list's order.
    for (StateFilter& filter : FStateFilters) {
        // The values for the unknown state serve as defaults, which is why its case below only
        // breaks.
        const char* name = "showUnknownBtn";
        const char* hint = "showUnknown";
        QString picture = QStringLiteral("object_unknown");
        switch (filter.State) {
        case TObjectState::Alarmed:
            name = "showAlarmedBtn", hint = "showAlarms", picture = QStringLiteral("object_alarmed");
            break;
        case TObjectState::Close:
            name = "showClosedBtn", hint = "showClosed", picture = QStringLiteral("object_closed");
            break;
        case TObjectState::Open:
            name = "showOpenBtn", hint = "showOpened", picture = QStringLiteral("object_open");
            break;
        case TObjectState::Unknown:
            break;
        }
        // The loop variable is a reference, so the button is kept in the member list, where
        // ConnectObjectMenus and MarkersBoxChanged find it.
        filter.Button = imageButton(name, hint, Pictures::Image(picture));
        filter.Button->SetToggleMode(true);
    }
    row->addSpacing(8);
    FShowMarkersChk = new QCheckBox(QStringLiteral("Display object markers"), bar);
    FShowMarkersChk->setObjectName(QStringLiteral("togleShowObjectMarkersChk"));
    row->addWidget(FShowMarkersChk);
    row->addStretch();
}

void WindowMain::ConnectObjectMenus() {
    FMainMap->SetObjectStateSource(this);
    connect(FUseObjectFilterItem, &QAction::triggered, this, [this] {
        FContext.Log(QStringLiteral("Show objects filter menu click."));
        OpenObjectFilter();
    });
    connect(FShowAllObjectsItem, &QAction::triggered, this, [this] {
        FContext.Log(QStringLiteral("Show all objects menu click."));
        ShowAllObjects();
    });
    // toggled also fires when code changes the box, so each setChecked elsewhere that really
    // changes it runs MarkersBoxChanged at once.
    connect(FShowMarkersChk, &QCheckBox::toggled, this, &WindowMain::MarkersBoxChanged);
    // triggered fires on the operator's action but not on setChecked. MarkersBoxChanged can
    // therefore set this item without coming back here.
    connect(FShowMarkersItem, &QAction::triggered, this, [this](bool checked) {
        FContext.Log(QStringLiteral("Show objects menu click."));
        FShowBaseObjectMarkers = checked;
        FShowMarkersChk->setChecked(checked);
    });
    for (const StateFilter& filter : std::as_const(FStateFilters)) {
        QAction* item = filter.Item;
        ImageButton* button = filter.Button;
        // The button flips with its click and flips its item; the item flips itself and
        // gives the button its look.
        connect(button, &QAbstractButton::clicked, this, [this, item] {
            // setChecked does not emit triggered, so the item's own handler stays quiet and
            // ManageCheckStates has to be called from here.
            item->setChecked(!item->isChecked());
            ManageCheckStates();
        });
        connect(item, &QAction::triggered, this, [this, button](bool checked) {
            button->SetToggled(checked);
            ManageCheckStates();
        });
    }
}

// The menu items hold the filter state; the buttons only mirror it. An empty result means that no
// state is chosen, which ManageCheckStates takes as switching the markers off.
QList<TObjectState> WindowMain::VisibleObjectStates() const {
    QList<TObjectState> states;
    for (const StateFilter& filter : FStateFilters)
        if (filter.Item->isChecked())
            states << filter.State;
    return states;
}

void WindowMain::OpenObjectFilter() {
    FContext.CallShowObjectFilter();
}

// ---- Loading the object query -------------------------------------------------------------------

void WindowMain::ShowAllObjects() {
    FContext.Log(QStringLiteral("Currently showing object markers? : ") +
                 Bool(FShowBaseObjectMarkers));
    SetBaseObjectMarkerQuery(ManagerQueries::Query_GetAllBaseObjects);
    ShowObjectsOnMap();
}

void WindowMain::ShowObjectsOnMap() {
    // Checking the box runs MarkersBoxChanged before the next line, and that opens the object
    // filter if no query is stored. The query must therefore be set before this method is called.
    if (!FShowMarkersItem->isChecked())
        FShowMarkersChk->setChecked(true);
    const QString query = BaseObjectMarkerQuery();
    FContext.Log(QStringLiteral("[OB_MARKERS] Read DB."));
    // Line breaks are replaced in a copy to keep the log entry on one line; the query that runs is
    // unchanged.
    FContext.Log(QStringLiteral("[OB_MARKERS] Query [") +
                 QString(query).replace(QStringLiteral("\r\n"), QStringLiteral("[n]")) +
                 QLatin1Char(']'));
    // The text comes from outside the plug-in: it runs only as one query that writes nothing.
    if (const auto refusal = KastrelObjectQuery::Refusal(query)) {
        // A refused query never reaches the database, so the SQL status stays as it was and the
        // map keeps its present markers.
        FContext.Log(QStringLiteral("Error occured while trying to display objects on the map: "
                                    "the object query was refused: ") +
                     *refusal);
        return;
    }
    sql::ResultSet table;
    try {
        table = SQLConnect()->queryFirst(query);
        FContext.Log(QStringLiteral("[OB_MARKERS] OK."));
        SetSQLStatus(true);
    } catch (const std::exception& e) {
        // A failed read marks the connection as down and returns before the map is touched.
        SetSQLStatus(false);
        FContext.Log(QStringLiteral("Error occured while trying to display objects on the map: ") +
                     QString::fromUtf8(e.what()));
        return;
    }
    // The map gets the chosen states before the rows, so they are already set when the markers are
    // drawn.
    FMainMap->SetObjectMarkerVisibility(VisibleObjectStates());
    FMainMap->DrawBaseObjectMarkers(table);
}

void WindowMain::UpdateObjectMarkerState(int objectId) {
    // Only the id is passed on; the object's new state is not read here.
    FLastObjectStateChange = objectId;
    FMainMap->AddObjectToBeUpdated(objectId);
}

// ---- Switching on and off -----------------------------------------------------------------------

void WindowMain::MarkersBoxChanged(bool on) {
    FContext.Log(QStringLiteral("Show objects checkbox click."));
    FContext.Log(QStringLiteral("Currently showing object markers? : ") +
                 Bool(FShowBaseObjectMarkers));
    // The flag has to change before ToggleBaseObjectMarkers, which applies the flag and does not
    // flip it.
    FShowBaseObjectMarkers = on;
    FShowMarkersItem->setChecked(on);
    // With no state chosen, switching on would show nothing, so every filter is checked. The item
    // and the button are both set because setChecked does not run the item's triggered handler.
    if (on && VisibleObjectStates().isEmpty()) {
        for (const StateFilter& filter : std::as_const(FStateFilters)) {
            filter.Item->setChecked(true);
            filter.Button->SetToggled(true);
        }
        FContext.Log(QStringLiteral("All object marker states are now checked."));
    }
    ToggleBaseObjectMarkers();
}

void WindowMain::ToggleBaseObjectMarkers() {
    FContext.Log(QStringLiteral("Toggle markers."));
    if (!FShowBaseObjectMarkers) {
        // The marker query is kept while the markers are hidden, so switching on again needs no
        // new search.
        FMainMap->ShowBaseObjectMarkers(false, {});
        return;
    }
    FContext.Log(QStringLiteral("Set to show object markers."));
    // Without a query there is nothing to show, so the host is asked to open its search. The flag
    // stays on meanwhile, and the answer arrives through ShowObjectsOnMap.
    if (BaseObjectMarkerQuery().isEmpty()) {
        FContext.Log(QStringLiteral("Obejct marker query is empty."));
        OpenObjectFilter();
        return;
    }
    FContext.Log(QStringLiteral("Setting visible states."));
    FMainMap->ShowBaseObjectMarkers(true, VisibleObjectStates());
}

// Runs after a filter was flipped and brings the overall switch into line with the filters: at
// least one chosen state means on, none means off. If only the alarmed filter is checked and gets
// unchecked, the list is empty, the flag and the menu item go off, and unchecking the box hides
// the markers.
void WindowMain::ManageCheckStates() {
    if (!VisibleObjectStates().isEmpty()) {
        // The markers are already on, so only the new set of states has to be applied.
        if (FShowBaseObjectMarkers) {
            ToggleBaseObjectMarkers();
            return;
        }
        FShowBaseObjectMarkers = true;
        FMainMap->SetObjectMarkerVisibility(VisibleObjectStates());
        FShowMarkersItem->setChecked(true);
        // The box signals only a real change. If it is already checked, setChecked would do
        // nothing, so the markers are applied directly.
        if (FShowMarkersChk->isChecked())
            ToggleBaseObjectMarkers();
        else
            FShowMarkersChk->setChecked(true); // its handler applies
        return;
    }
    // Nothing is left to show. If the markers were off already, there is nothing to do.
    if (FShowBaseObjectMarkers) {
        FShowBaseObjectMarkers = false;
        FShowMarkersItem->setChecked(false);
        if (FShowMarkersChk->isChecked())
            FShowMarkersChk->setChecked(false); // its handler hides the markers
        else
            ToggleBaseObjectMarkers();
    }
}

// ---- The layer's reads --------------------------------------------------------------------------

ObjectStateReadings WindowMain::ReadObjectStates(const QString& statement, const QString& ids) {
    // Shared by the two state reads below. A failure gives an empty result, which the caller
    // cannot tell from a query without rows except by the log.
    ObjectStateReadings states;
    try {
        // The test is for null, not empty: a null ids runs the statement as it stands, anything
        // else is passed to it under the name "where".
        const sql::ResultSet table =
            ids.isNull() ? SQLConnect()->queryFirst(statement)
                         : SQLConnect()->queryFirst(statement, {}, {{QStringLiteral("where"), ids}});
        for (int row = 0; row < table.rowCount(); ++row) {
            const int id = IntOrZero(table.value(row, QStringLiteral("id")));
            if (id == 0)
                continue;
            // Only 0 to 2 are taken over as states; a status of 7 becomes Unknown. A null status
            // counts as 0 and so gives TObjectState(0). The second value is true as soon as the
            // alarm count is above 0.
            const int status = IntOrZero(table.value(row, QStringLiteral("status")));
            states.insert(id, {status >= 0 && status <= 2 ? TObjectState(status)
                                                          : TObjectState::Unknown,
                               IntOrZero(table.value(row, QStringLiteral("alarms"))) > 0});
        }
    } catch (const std::exception& e) {
        FContext.Log(QStringLiteral("Error occured while trying to populate object states: ") +
                     QString::fromUtf8(e.what()));
        // Rows read before the failure are dropped, so the map never gets a partial reading.
        return {};
    }
    return states;
}

ObjectStateReadings WindowMain::OnRequestObjectStates(const QList<int>& ids) {
    // Returning early avoids running the statement with no ids to fill in.
    if (ids.isEmpty())
        return {};
    QStringList numbers;
    for (int id : ids)
        numbers << QString::number(id);
    // Ids 4 and 9 become "4,9". The text is built from integers alone, so it holds nothing but
    // numbers and commas.
    return ReadObjectStates(ManagerQueries::Query_GetObjectStates, numbers.join(QLatin1Char(',')));
}

ObjectStateReadings WindowMain::OnRequestSimplifiedObjectStates() {
    // The null string makes ReadObjectStates run the statement without a list of ids.
    return ReadObjectStates(ManagerQueries::Query_GetAllBaseObjectsLess, QString());
}

QList<int> WindowMain::OnRequestObjectAlarms() {
    QList<int> ids;
    try {
        const sql::ResultSet table =
            SQLConnect()->queryFirst(ManagerQueries::Query_GetObjectAlarmsStates);
        // Rows without a usable id are skipped; an id that comes in several rows is listed as
        // often.
        for (int row = 0; row < table.rowCount(); ++row)
            if (const int id = IntOrZero(table.value(row, QStringLiteral("id"))); id != 0)
                ids << id;
    } catch (const std::exception& e) {
        FContext.Log(QStringLiteral("Error occured while trying to collect object alarm state: ") +
                     QString::fromUtf8(e.what()));
        return {};
    }
    return ids;
}

QList<int> WindowMain::OnRequestObjectStateColors() {
    QList<int> colours;
    try {
        const sql::ResultSet table =
            SQLConnect()->queryFirst(ManagerQueries::Query_GetObjectStateColors);
        // The result is flat, three numbers per row in the query's row order: row 1 fills places 3
        // to 5. A null column still adds a 0, which keeps the groups of three aligned.
        for (int row = 0; row < table.rowCount(); ++row)
            for (const char* column : {"val1", "val2", "val3"})
                colours << IntOrZero(table.value(row, QLatin1String(column)));
    } catch (const std::exception& e) {
        FContext.Log(QStringLiteral("Error occured while trying to retrieve object state colors: ") +
                     QString::fromUtf8(e.what()));
        return {};
    }
    return colours;
}
