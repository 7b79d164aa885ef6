// The object card's two GPS editors: shown in the station's format, typed text checked and
// stored when the operator leaves the editor (or applies).
#include "ObjectFra.h"
#include "ui_ObjectFra.h"

#include "Coordinates.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "Session.h"

#include <QLineEdit>

int TObjectFra::GpsFormat() const {
    return GpsFormatOf(FSession.Row().Text(QStringLiteral("gps")));
}

void TObjectFra::BindCoordinates() {
    for (const auto& [edit, latitude] :
         {std::pair{ui->LatitudeEdt, true}, std::pair{ui->LongitudeEdt, false}}) {
        connect(edit, &QLineEdit::textEdited, this, [this, latitude = latitude] {
            if (Loading)
                return;
            if (!BeginEdit())
                return FillEditors();
            (latitude ? FLatitudeTyped : FLongitudeTyped) = true;
        });
        connect(edit, &QLineEdit::editingFinished, this,
                [this, edit = edit, latitude = latitude] { CommitCoordinate(edit, latitude); });
    }
}

void TObjectFra::ShowCoordinates() {
    const int format = GpsFormat();
    const TObjectRow& row = FSession.Row();
    // A row without a position shows the formatted zero.
    const double latitude = row.Value(QStringLiteral("latitude")).toDouble();
    const double longitude = row.Value(QStringLiteral("longitude")).toDouble();
    ui->LatitudeEdt->setText(FormatLatitude(format, latitude));
    ui->LongitudeEdt->setText(FormatLongitude(format, longitude));
    FLatitudeTyped = FLongitudeTyped = false;
}

bool TObjectFra::CommitCoordinate(QLineEdit* editor, bool latitude) {
    bool& typed = latitude ? FLatitudeTyped : FLongitudeTyped;
    if (!typed)
        return true;
    typed = false;
    const int format = GpsFormat();
    const QString field = latitude ? QStringLiteral("latitude") : QStringLiteral("longitude");
    const QVariant stored = FSession.Row().Value(field);
    const std::optional<double> value = ReadTypedCoordinate(editor->text(), format, latitude);
    if (!value) {
        // Not a coordinate: the stored one stays and is shown again, and the operator learns
        // why and how to type it.
        const QString example = latitude ? FormatLatitude(format, stored.toDouble())
                                         : FormatLongitude(format, stored.toDouble());
        ProgramLog(QStringLiteral("[OBJECTS] %1 refused: \"%2\"").arg(field, editor->text()));
        editor->setText(example);
        QString text =
            Tr(latitude ? QStringLiteral("InvalidLatitude") : QStringLiteral("InvalidLongitude"));
        text.replace(QStringLiteral("%s"), example);
        ShowPlainMessage(FOperator.Boxes(), text);
        return false;
    }
    // The same position typed again is no change.
    if (stored.isNull() || !qFuzzyCompare(1.0 + stored.toDouble(), 1.0 + *value))
        FSession.SetValue(field, *value);
    editor->setText(latitude ? FormatLatitude(format, *value) : FormatLongitude(format, *value));
    return true;
}

bool TObjectFra::CommitCoordinates() {
    const bool latitude = CommitCoordinate(ui->LatitudeEdt, true);
    const bool longitude = CommitCoordinate(ui->LongitudeEdt, false);
    return latitude && longitude;
}
