// The object card's main data page: the number, the customer's data and lookups, the object
// types, the coordinates, the state boxes, and the sharing boxes of every page.
#include "ObjectFra.h"
#include "ui_ObjectFra.h"

#include "CheckListCmb.h"
#include "Coordinates.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectCardStates.h"
#include "ProgramLog.h"
#include "Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStandardItemModel>

namespace {

// Editors of plain text columns.
struct TTextEditor {
    // Object name of a QLineEdit on the form. The result of findChild is used directly, so the
    // name must match the form exactly.
    const char* Editor;
    const char* Field;
};
// Connecting, showing and listing the editors all walk this table, so a row added here takes part
// in all three.
const TTextEditor TextEditors[] = {
    {"NameEdt", "name"},           {"AddressEdt", "address"},
    {"PhoneEdt", "phone"},         {"ContractEdt", "contract"},
    {"contract2Edt", "contract2"}, {"TranceiverMontageEdt", "transinstdate"},
    {"installerEdt", "installed"},
};

// Lookups of a dictionary: the column holds the row's id, the combo shows its name.
struct TLookup {
    const char* Combo;
    const char* Field;
    // The name handed to queryFirst with the statement, and the one the log shows when the read
    // fails.
    const char* Component;
    const char* Statement;
    // The column whose text the combo's items show; the installers use another one than the rest.
    const char* Shown;
};
const TLookup Lookups[] = {
    {"CityCmb", "city", "MSCitiesQuery", "SELECT * FROM cities", "name"},
    {"StreetCmb", "street", "MSStreetsQuery", "SELECT id, cityid, name FROM streets", "name"},
    {"RegionCmb", "region", "MSRegionsQuery", "SELECT * FROM regions", "name"},
    {"DestinationCmb", "destination", "MSDestinationsQuery",
     "SELECT * FROM destinations ORDER BY name", "name"},
    {"subdivisionCmb", "subdivision", "MSSubdivisionsQuery",
     "SELECT [id], [name] FROM nedu.dbo.[subdivisions]", "name"},
    {"InstalledCmb", "installer", "MSInstallerListQuery", "SELECT * FROM installers",
     "installedby"},
    {"instCompanyCmb", "installerCompany", "MSInstallerCompanyListQuery",
     "SELECT * FROM installerCompany", "name"},
};

// addItem(text, data) keeps its data under Qt::UserRole, so the ids are read back with the same
// role.
constexpr int IdRole = Qt::UserRole;

// The combo's items: an empty one (no value) and the rows, optionally only those whose
// filter column holds the given value.
void FillLookup(QComboBox* combo, const sql::ResultSet& rs, const QString& shown,
                const QString& filterColumn = {}, const QVariant& filterValue = {}) {
    combo->clear();
    // The empty item goes in before the columns are checked, so a result without them still leaves
    // index 0 to select. ShowLookup relies on this place: it searches from 1 and falls back to 0.
    combo->addItem(QString(), QVariant());
    const int key = rs.columnIndex(QStringLiteral("id"));
    const int text = rs.columnIndex(shown);
    const int filter = filterColumn.isEmpty() ? -1 : rs.columnIndex(filterColumn);
    if (key < 0 || text < 0)
        return;
    for (int row = 0; row < rs.rowCount(); ++row) {
        if (!filterColumn.isEmpty()) {
            // Once a filter is asked for, a missing column, a NULL cell or a null filter value
            // drops the row. With city 3 the streets whose cityid is 3 stay, those with 5 or NULL
            // are passed over, and a row without a city offers no streets.
            const QVariant value = filter < 0 ? QVariant() : rs.value(row, filter);
            if (filterValue.isNull() || value.isNull() ||
                value.toLongLong() != filterValue.toLongLong())
                continue;
        }
        combo->addItem(rs.value(row, text).toString(), rs.value(row, key).toLongLong());
    }
}

void ShowLookup(QComboBox* combo, const QVariant& value) {
    // A value that is not among the items selects the empty one. Only the display changes: the
    // card listens to activated, which setCurrentIndex does not send, so the column keeps its
    // value.
    int index = 0;
    if (!value.isNull())
        for (int i = 1; i < combo->count(); ++i)
            if (combo->itemData(i, IdRole).toLongLong() == value.toLongLong()) {
                index = i;
                break;
            }
    combo->setCurrentIndex(index);
}

// The comparison is exact apart from blanks at the ends: "Yes " counts, while "yes", "No" and NULL
// do not.
bool IsYes(const QVariant& value) {
    return value.toString().trimmed() == QLatin1String("Yes");
}

void Colour(QLineEdit* box, const TStateShown& state) {
    box->setText(state.Text);
    // Starting from the style's palette drops the colour of the state shown before, so a state
    // without a valid colour gets a plain box.
    QPalette palette = box->style()->standardPalette();
    if (state.Color.isValid())
        // Every colour group: the box shows its colour on a card whose controls are off too.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, state.Color);
            // The text takes the contrast of its background: dark blue (0, 0, 128) has lightness
            // 64 and gets white text, yellow (255, 255, 0) has about 127 and gets black.
            palette.setColor(group, QPalette::Text,
                             state.Color.lightness() < 110 ? Qt::white : Qt::black);
        }
    box->setPalette(palette);
}

} // namespace

// ---------------------------------------------------------------- the editors

void TObjectFra::InitMainDataTab() {
    // textEdited comes only from the operator's typing, not from setText, so showing a row does
    // not come back through here as an edit.
    for (const TTextEditor& e : TextEditors) {
        auto* edit = findChild<QLineEdit*>(QLatin1String(e.Editor));
        const QString field = QLatin1String(e.Field);
        connect(edit, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { TakeValue(field, text); });
    }
    // Unlike textEdited, textChanged is also sent when setPlainText fills the memo, so the memo
    // may only be filled while Loading is set.
    connect(ui->NotesMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!Loading)
            TakeValue(QStringLiteral("notes"), ui->NotesMemo->toPlainText());
    });
    // Both buttons store the state of dynamicRbt, which is already up to date when clicked
    // arrives: a click on staticRbt stores false.
    for (QRadioButton* radio : {ui->staticRbt, ui->dynamicRbt})
        connect(radio, &QRadioButton::clicked, this,
                [this] { TakeValue(QStringLiteral("dynamic"), ui->dynamicRbt->isChecked()); });
    // The mask lets in at most two digits, so the number stored is 0 to 99. An emptied editor is
    // stored as NULL, not as 0.
    ui->freeEventsEdt->setValidator(new QRegularExpressionValidator(
        QRegularExpression(MaskPattern(FreeEventsMask)), ui->freeEventsEdt));
    connect(ui->freeEventsEdt, &QLineEdit::textEdited, this, [this](const QString& text) {
        TakeValue(QStringLiteral("freeEvents"),
                  text.isEmpty() ? QVariant() : QVariant(text.toInt()));
    });
    // The model reports ticks set by the program too, so the list must be filled and ticked with
    // Loading set, or TypesCmbChange takes them for the operator's.
    auto* types = qobject_cast<QStandardItemModel*>(ui->TypesCmb->model());
    connect(types, &QStandardItemModel::itemChanged, this, &TObjectFra::TypesCmbChange);
    BindNumberEditors();
    BindLookups();
    BindCoordinates();
    BindSharingBoxes();
    ui->StateBoxesGrp->installEventFilter(this);
}

// The common way in for a changed editor: ignored while the card is being filled, then BeginEdit
// must agree, and only then does the value reach the session's row. Handlers that need more than
// one stored value repeat these steps themselves.
void TObjectFra::TakeValue(const QString& field, const QVariant& value) {
    if (Loading)
        return;
    // A change the edit may not take shows the stored value again.
    if (!BeginEdit()) {
        FillEditors();
        return;
    }
    FSession.SetValue(field, value);
}

void TObjectFra::BindNumberEditors() {
    const std::pair<QLineEdit*, const char*> parts[] = {{ui->ReceiverNrMed, ReceiverNrMask},
                                                        {ui->LineNrMed, LineNrMask},
                                                        {ui->ObjectIDMed, ObjectIdMask}};
    for (const auto& [edit, mask] : parts) {
        // The validator stops wrong characters but lets an unfinished number through: a single "1"
        // in the two-character receiver is a partial match and is already passed on by textEdited.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(MaskPattern(mask)), edit));
        // Number parts are typed in upper case.
        connect(edit, &QLineEdit::textChanged, edit, [edit = edit](const QString& text) {
            // setText sends textChanged again, and this test ends the round because the text is
            // then in upper case. It also moves the cursor to the end, so the position is taken
            // before and put back after.
            if (text != text.toUpper()) {
                const int at = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(at);
            }
        });
    }
    for (const auto& [edit, field] :
         {std::pair{ui->ReceiverNrMed, "receivernr"}, std::pair{ui->LineNrMed, "linenr"}}) {
        const QString column = QLatin1String(field);
        connect(edit, &QLineEdit::textEdited, this, [this, column](const QString& text) {
            if (Loading)
                return;
            if (!BeginEdit())
                return FillEditors();
            // The text handed in may still hold small letters, so it is raised here as well. Typed
            // "a?" is stored as "A_", and the underscore then enables the internal receiver in the
            // call below; a NULL column stays NULL.
            FSession.SetValue(column,
                              NumberPartSetText(FSession.Row().Value(column), text.toUpper()));
            UpdateInternalNumberEditors(true);
        });
    }
    connect(ui->ObjectIDMed, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (Loading)
            return;
        const QString field = QStringLiteral("objectid");
        // A number beyond the limit is refused where it is typed: the editor shows the number
        // it held, and the operator is told why.
        if (!ObjectIdFits(text)) {
            // The limit is tested before BeginEdit, so a refused number opens no edit. When a
            // seventh digit turns "FFFFFF" into "FFFFFF0", the editor goes back to "FFFFFF";
            // setText sends no textEdited, so the handler is not entered again.
            ui->ObjectIDMed->setText(ObjectIdGetText(FSession.Row().Value(field)));
            ShowPlainMessage(FOperator.Boxes(), ObjectIdLimitMessage());
            return;
        }
        if (!BeginEdit())
            return FillEditors();
        // ObjectIdSetText hands back the stored value for empty text, so clearing the editor in
        // order to type another number does not clear the column.
        FSession.SetValue(field, ObjectIdSetText(FSession.Row().Value(field), text));
    });
    // Text that gave no object id shows the stored one again.
    connect(ui->ObjectIDMed, &QLineEdit::editingFinished, this, [this] {
        // This also brings the text to its shown form: "00AB" was stored as 171 and now reads
        // "AB".
        const QString stored = ObjectIdGetText(FSession.Row().Value(QStringLiteral("objectid")));
        if (ui->ObjectIDMed->text() != stored)
            ui->ObjectIDMed->setText(stored);
    });
    // The hidden internal receiver and line: hexadecimal, empty allowed (shown as the minimum).
    for (const auto& [spin, field, maximum] :
         {std::tuple{ui->InternalReceiverNrSpn, "intreceivernr", 255},
          std::tuple{ui->InternalLineNrSpn, "intlinenr", 15}}) {
        spin->setDisplayIntegerBase(16);
        // The range starts at -1, which stands for NULL: FillMainData sets it for a NULL column,
        // and the handler below turns a negative value back into NULL. A real 0 therefore stays
        // distinct from an empty box.
        spin->setRange(-1, maximum);
        spin->setSpecialValueText(QStringLiteral(" "));
        const QString column = QLatin1String(field);
        // valueChanged is sent for setValue too; TakeValue drops it as long as the program sets
        // the box with Loading on.
        connect(spin, &QSpinBox::valueChanged, this, [this, column](int value) {
            TakeValue(column, value < 0 ? QVariant() : QVariant(value));
        });
    }
}

void TObjectFra::UpdateInternalNumberEditors(bool typed) {
    // The mark is put back as it was found, not simply cleared, because a caller may still be
    // filling the card when this runs.
    const bool loading = Loading;
    Loading = true;
    for (const auto& [spin, number, internal] :
         {std::tuple{ui->InternalReceiverNrSpn, "receivernr", "intreceivernr"},
          std::tuple{ui->InternalLineNrSpn, "linenr", "intlinenr"}}) {
        const bool wildcard = FSession.Row().Text(QLatin1String(number)).contains(u'_');
        spin->setEnabled(wildcard);
        if (!wildcard) {
            // Blanking the box changes no data, since Loading makes TakeValue ignore the signal.
            // The column is therefore cleared by its own call, and only after typing, so that
            // merely showing a row does not change it.
            spin->setValue(-1);
            // A number without a wildcard has no internal part.
            if (typed && !FSession.Row().IsNull(QLatin1String(internal)))
                FSession.SetValue(QLatin1String(internal), QVariant());
        }
    }
    Loading = loading;
}

// ---------------------------------------------------------------- lookups and types

void TObjectFra::OpenLookups() {
    // The dictionaries and the state names and colours are read once, as the lists they are.
    if (FLookupsOpen)
        return;
    // Set before the reads, so a dictionary that fails is not asked for again at the next opening;
    // RefreshLookups clears the mark to read them all once more.
    FLookupsOpen = true;
    sql::Connection& db = *FSession.Connection();
    // Each read has its own try, so one that fails is logged and the others still run.
    try {
        FStateTexts.Load(db);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[OBJECTS] MSObjectsColorsQuery: ") +
                   QString::fromUtf8(e.what()));
    }
    const bool loading = Loading;
    Loading = true;
    for (const TLookup& l : Lookups) {
        auto* combo = findChild<QComboBox*>(QLatin1String(l.Combo));
        // A fresh result for each turn: after a failed query it is empty, and the combo does not
        // receive the rows of the dictionary before it.
        sql::ResultSet rs;
        try {
            rs = db.queryFirst(QLatin1String(l.Statement), {}, {}, QLatin1String(l.Component));
            if (combo == ui->subdivisionCmb)
                FSubdivisionsOpen = true;
        } catch (const std::exception& e) {
            // The card shows its row without the list; the column keeps its value.
            ProgramLog(QStringLiteral("[OBJECTS] %1: %2")
                           .arg(QLatin1String(l.Component), QString::fromUtf8(e.what())));
        }
        // Streets and installers are kept whole, because their items depend on the row's city and
        // company. FillLookups and LookupActivated pick from them without another query.
        if (combo == ui->StreetCmb)
            FStreets = rs;
        else if (combo == ui->InstalledCmb)
            FInstallers = rs;
        else
            FillLookup(combo, rs, QLatin1String(l.Shown));
    }
    try {
        const sql::ResultSet types =
            db.queryFirst(QStringLiteral("SELECT * FROM objecttypenames ORDER BY name"), {}, {},
                          QStringLiteral("MSTypesQuery"));
        // Cleared only after the query has returned, so a failed read leaves the types listed
        // before.
        ui->TypesCmb->ClearItems();
        for (int row = 0; row < types.rowCount(); ++row)
            ui->TypesCmb->AddCheckItem(types.value(row, QStringLiteral("name")).toString(),
                                       types.value(row, QStringLiteral("id")).toLongLong());
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[OBJECTS] MSTypesQuery: ") + QString::fromUtf8(e.what()));
    }
    Loading = loading;
}

void TObjectFra::RefreshLookups() {
    if (!FLookupsOpen)
        return;
    // OpenLookups returns at once while this mark is set. As it rebuilds the items, the selections
    // are lost and have to be set again from the row below.
    FLookupsOpen = false;
    OpenLookups();
    const bool loading = Loading;
    Loading = true;
    FillLookups();
    // The ticks come from FTypes and not from the old items, so ticks not yet applied survive the
    // new list.
    const QList<qint64> types = FTypes.Checked();
    for (int i = 0; i < ui->TypesCmb->ItemCount(); ++i)
        ui->TypesCmb->SetChecked(i, types.contains(ui->TypesCmb->itemData(i).toLongLong()));
    // The combo's text names the ticked types, so it is set after the last tick.
    ui->TypesCmb->setEditText(ui->TypesCmb->CheckedText());
    Loading = loading;
}

void TObjectFra::BindLookups() {
    for (const TLookup& l : Lookups) {
        auto* combo = findChild<QComboBox*>(QLatin1String(l.Combo));
        const QString field = QLatin1String(l.Field);
        // activated is sent only for the operator's own choice, and also when he picks the item
        // already shown.
        connect(combo, &QComboBox::activated, this,
                [this, combo, field] { LookupActivated(combo, field); });
    }
}

void TObjectFra::LookupActivated(QComboBox* combo, const QString& field) {
    if (Loading)
        return;
    // The subdivision starts an edit only while its list is there.
    if (combo == ui->subdivisionCmb && !FSubdivisionsOpen)
        return FillEditors();
    if (!BeginEdit())
        return FillEditors();
    // The empty item carries no data, so choosing it stores NULL in the column, apart from the
    // destination.
    QVariant value = combo->currentData(IdRole);
    // No destination is stored as -1.
    if (combo == ui->DestinationCmb && value.isNull())
        value = -1;
    FSession.SetValue(field, value);
    const bool loading = Loading;
    Loading = true;
    if (combo == ui->CityCmb) {
        // Another city's streets: the street goes.
        FSession.SetValue(QStringLiteral("street"), QVariant());
        // Here value is the city just chosen. With the empty city it is null, and the street list
        // is left with its empty item alone.
        FillLookup(ui->StreetCmb, FStreets, QStringLiteral("name"), QStringLiteral("cityid"),
                   value);
        ShowLookup(ui->StreetCmb, QVariant());
    } else if (combo == ui->instCompanyCmb) {
        // The row's installer is selected again if he is among the new company's, otherwise the
        // empty item is shown. His column is not touched here.
        FillLookup(ui->InstalledCmb, FInstallers, QStringLiteral("installedby"),
                   QStringLiteral("installer"), value);
        ShowLookup(ui->InstalledCmb, FSession.Row().Value(QStringLiteral("installer")));
    }
    Loading = loading;
    // Reads the installer and the company from the row, not from the combos, so it has to follow
    // SetValue.
    ShowInstallerPhone();
}

void TObjectFra::FillLookups() {
    const TObjectRow& row = FSession.Row();
    // The two dependent lists are built before the loop selects in all the combos; the other way
    // round, rebuilding them would drop the selection.
    FillLookup(ui->StreetCmb, FStreets, QStringLiteral("name"), QStringLiteral("cityid"),
               row.Value(QStringLiteral("city")));
    FillLookup(ui->InstalledCmb, FInstallers, QStringLiteral("installedby"),
               QStringLiteral("installer"), row.Value(QStringLiteral("installerCompany")));
    // A destination stored as -1 shows the empty item as long as no dictionary row has that id.
    for (const TLookup& l : Lookups)
        ShowLookup(findChild<QComboBox*>(QLatin1String(l.Combo)),
                   row.Value(QLatin1String(l.Field)));
    ShowInstallerPhone();
}

void TObjectFra::ShowInstallerPhone() {
    // The phone of the row's installer, when he works for the row's company.
    const QVariant installer = FSession.Row().Value(QStringLiteral("installer"));
    const QVariant company = FSession.Row().Value(QStringLiteral("installerCompany"));
    QString phone;
    // A null installer or company ends the loop before its first row, so the phone is emptied;
    // compared as numbers, NULL would count as 0. For installer 7 and company 2 only a row with id
    // 7 and installer 2 gives its phone.
    for (int row = 0; row < FInstallers.rowCount() && !installer.isNull() && !company.isNull();
         ++row)
        if (FInstallers.value(row, QStringLiteral("id")).toLongLong() == installer.toLongLong() &&
            FInstallers.value(row, QStringLiteral("installer")).toLongLong() ==
                company.toLongLong()) {
            phone = FInstallers.value(row, QStringLiteral("phone")).toString();
            break;
        }
    ui->InstPhoneEdt->setText(phone);
}

void TObjectFra::TypesCmbChange() {
    if (Loading)
        return;
    if (!BeginEdit())
        return FillEditors();
    // The whole list is collected anew at each change, so ticking and unticking take the same way.
    // It goes to FTypes and not to FSession.SetValue, because the types are rows of another table.
    QList<qint64> checked;
    for (const QVariant& value : ui->TypesCmb->CheckedValues())
        checked << value.toLongLong();
    FTypes.SetChecked(checked);
    TypesChanged = true;
}

// ---------------------------------------------------------------- showing the row

void TObjectFra::FillMainData() {
    // Runs with Loading set by the caller, since several of the controls below report values set
    // by the program just as they report the operator's.
    const TObjectRow& row = FSession.Row();
    for (const TTextEditor& e : TextEditors)
        findChild<QLineEdit*>(QLatin1String(e.Editor))->setText(row.Text(QLatin1String(e.Field)));
    ui->NotesMemo->setPlainText(row.Text(QStringLiteral("notes")));
    ui->ReceiverNrMed->setText(NumberPartGetText(row.Value(QStringLiteral("receivernr"))));
    ui->LineNrMed->setText(NumberPartGetText(row.Value(QStringLiteral("linenr"))));
    ui->ObjectIDMed->setText(ObjectIdGetText(row.Value(QStringLiteral("objectid"))));
    for (const auto& [spin, field] : {std::pair{ui->InternalReceiverNrSpn, "intreceivernr"},
                                      std::pair{ui->InternalLineNrSpn, "intlinenr"}}) {
        const QVariant value = row.Value(QLatin1String(field));
        spin->setValue(value.isNull() ? -1 : value.toInt());
    }
    const QVariant guard = row.Value(QStringLiteral("reacttoeachevent"));
    // The stored number is used directly as the item's index, so the order of the combo's items
    // must match the column's values. NULL selects nothing.
    ui->ObjectStateCmb->setCurrentIndex(guard.isNull() ? -1 : guard.toInt());
    const QVariant freeEvents = row.Value(QStringLiteral("freeEvents"));
    ui->freeEventsEdt->setText(freeEvents.isNull() ? QString() : freeEvents.toString());
    (row.Value(QStringLiteral("dynamic")).toBool() ? ui->dynamicRbt : ui->staticRbt)
        ->setChecked(true);
    FillLookups();
    // The ticked types are those of the pending edit, so filling the card again in the middle of
    // an edit does not lose them.
    const QList<qint64> types = FTypes.Checked();
    for (int i = 0; i < ui->TypesCmb->ItemCount(); ++i)
        ui->TypesCmb->SetChecked(i, types.contains(ui->TypesCmb->itemData(i).toLongLong()));
    ui->TypesCmb->setEditText(ui->TypesCmb->CheckedText());
    ShowCoordinates();
    // setChecked does not send clicked, so showing the boxes does not run SharingBoxClicked.
    for (const TSharingBox& s : SharingBoxes)
        findChild<QCheckBox*>(QLatin1String(s.Box))->setChecked(IsYes(row.Value(s.Column)));
    FillStateBoxes(StateInputOf(row));
    // Has to follow the filling of the internal boxes above, because it blanks and disables those
    // whose number holds no wildcard.
    UpdateInternalNumberEditors();
}

QList<QPair<QWidget*, QString>> TObjectFra::BoundControls() const {
    // Pairs each control with the column it shows. Of the two radio buttons dynamicRbt stands for
    // the column, and the object types are left out because they are not a column of the row.
    // Controls of the three tables are added by the loops; a control outside them needs its own
    // entry here.
    QList<QPair<QWidget*, QString>> bound = {
        {ui->ReceiverNrMed, QStringLiteral("receivernr")},
        {ui->LineNrMed, QStringLiteral("linenr")},
        {ui->ObjectIDMed, QStringLiteral("objectid")},
        {ui->InternalReceiverNrSpn, QStringLiteral("intreceivernr")},
        {ui->InternalLineNrSpn, QStringLiteral("intlinenr")},
        {ui->NotesMemo, QStringLiteral("notes")},
        {ui->ObjectStateCmb, QStringLiteral("reacttoeachevent")},
        {ui->freeEventsEdt, QStringLiteral("freeEvents")},
        {ui->dynamicRbt, QStringLiteral("dynamic")},
        {ui->LatitudeEdt, QStringLiteral("latitude")},
        {ui->LongitudeEdt, QStringLiteral("longitude")},
    };
    for (const TTextEditor& e : TextEditors)
        bound.append({findChild<QWidget*>(QLatin1String(e.Editor)), QLatin1String(e.Field)});
    for (const TLookup& l : Lookups)
        bound.append({findChild<QWidget*>(QLatin1String(l.Combo)), QLatin1String(l.Field)});
    for (const TSharingBox& s : SharingBoxes)
        bound.append({findChild<QWidget*>(QLatin1String(s.Box)), QLatin1String(s.Column)});
    return bound;
}

// ---------------------------------------------------------------- state boxes

TObjectStateInput TObjectFra::StateInputOf(const TObjectRow& row) {
    // The values are passed by position, so their order must follow TObjectStateInput.
    return {row.Value(QStringLiteral("MainSubOpenClose")),
            row.Value(QStringLiteral("objectstate")),
            row.Value(QStringLiteral("objectstatus")),
            row.Value(QStringLiteral("OpenCloseSeekState")),
            row.Value(QStringLiteral("MainSeekState")),
            row.Value(QStringLiteral("reacttoeachevent"))};
}

void TObjectFra::ReloadStateTexts() {
    // Not read yet: the first opening reads them.
    if (!FLookupsOpen || !FSession.Connection())
        return;
    try {
        FStateTexts.Load(*FSession.Connection());
    } catch (const std::exception& e) {
        // Leaves before the boxes are drawn again, so after a failed read they keep what they
        // show.
        ProgramLog(QStringLiteral("[OBJECTS] MSObjectsColorsQuery: ") +
                   QString::fromUtf8(e.what()));
        return;
    }
    if (!FSession.Row().IsEmpty())
        FillStateBoxes(StateInputOf(FSession.Row()));
}

void TObjectFra::FillStateBoxes(const TObjectStateInput& states) {
    // Each box takes two steps: its own function picks one code from the row's state columns, then
    // StateShown turns that code into a text and a colour by the station's lists.
    const auto shown = [this](TStateKind kind, int code) {
        return StateShown(kind, code, FStateTexts.Colors, FStateTexts.Names);
    };
    Colour(ui->objectStateEdt, shown(TStateKind::Arming, ShownArmingState(states)));
    Colour(ui->objectStatusEdt, shown(TStateKind::WorkControl, ShownWorkControlStatus(states)));
    Colour(ui->objectSeekEdt, shown(TStateKind::Guard, ShownGuardState(states)));
}

void TObjectFra::LayoutStateBoxes() {
    QWidget* group = ui->StateBoxesGrp;
    // The three boxes share the width left by a margin of 10 on both sides: a group 320 wide gives
    // boxes of 100 at 10, 110 and 210, ending at 310. At 80 the division gives 20, the same as the
    // fixed width below it, so the boxes do not jump there and never reach zero or less.
    const int width = group->width() < 80 ? 20 : (group->width() - 20) / 3;
    const int top = qMax(group->contentsRect().top() + 4, 18);
    int left = 10;
    for (QLineEdit* box : {ui->objectSeekEdt, ui->objectStateEdt, ui->objectStatusEdt}) {
        box->setEnabled(true);
        box->setGeometry(left, top, width, box->sizeHint().height());
        left += width;
    }
}

bool TObjectFra::eventFilter(QObject* watched, QEvent* event) {
    // When the Resize event arrives the group already has its new size, so the layout can read it.
    // The event is then passed on, and the group still handles it itself.
    if (watched == ui->StateBoxesGrp && event->type() == QEvent::Resize)
        LayoutStateBoxes();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- sharing boxes

void TObjectFra::BindSharingBoxes() {
    for (const TSharingBox& s : SharingBoxes) {
        auto* box = findChild<QCheckBox*>(QLatin1String(s.Box));
        // The handler keeps a reference to the table's entry, so SharingBoxes must stay in place
        // for as long as the card lives.
        connect(box, &QCheckBox::clicked, this,
                [this, &s](bool checked) { SharingBoxClicked(s, checked); });
    }
}

void TObjectFra::SharingBoxClicked(const TSharingBox& sharing, bool checked) {
    if (Loading)
        return;
    if (!BeginEdit())
        return FillEditors();
    // What the box switches on the card follows at once, while the column's new value waits in the
    // session's row for Apply.
    TObjectCardStates(*FControlStates).SharingBoxClicked(sharing);
    // Stored as words and not as a boolean, in the spelling IsYes looks for when the row is shown
    // again.
    FSession.SetValue(QLatin1String(sharing.Column),
                      checked ? QStringLiteral("Yes") : QStringLiteral("No"));
}
