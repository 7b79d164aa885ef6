#pragma once

#include "report/DesignCanvas.h"
#include "report/Report.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace report {

// The template designer: a station adjusts its report layouts here. It edits the bands
// (add, remove, height, source, the flag that hides them) and their elements (add texts,
// fields, memos, rules, frames and pictures; move and resize them with the mouse or the
// arrow keys; bind a field of a data source; set the font, alignment and the flag that hides
// them), shows the result with the report's own data, and writes the template file.
class DesignerDialog : public QDialog {
    Q_OBJECT
public:
    // Edits a copy of the report's template; save() writes it to savePath and hands it to
    // the report.
    DesignerDialog(Report& report, QString savePath, Translate translate,
                   QWidget* parent = nullptr);

    Template& edited() { return edited_; }
    DesignCanvas* canvas() const { return canvas_; }
    bool isModified() const { return modified_; }

    // The editing steps, also what the toolbar and the panel do.
    bool addBand(BandType type);
    bool addElement(ElementType type);
    void removeSelected();
    bool bindField(const QString& source, const QString& field);
    bool setElementFont(const FontSpec& font);
    bool moveSelected(const QRectF& rectMm);
    // False (message shown, logged) when the file could not be written.
    bool save();
    void setLog(Log log) { log_ = std::move(log); }
    // How a failure is shown to the operator (a message box unless the caller gives its own).
    void setShowMessage(std::function<void(const QString& text)> show) {
        showMessage_ = std::move(show);
    }

protected:
    void reject() override;

private:
    void buildUi();
    QWidget* buildBandPanel();
    QWidget* buildElementPanel();
    void showSelection();
    void applyBand();
    void applyElement();
    void fillFields(const QString& source);
    void preview();
    void markChanged();
    QString tr_(const QString& key) const { return translate_ ? translate_(key) : key; }

    Report& report_;
    QString path_;
    Translate translate_;
    Log log_;
    std::function<void(const QString&)> showMessage_;
    void message(const QString& text);
    Template edited_;
    bool modified_ = false;
    bool filling_ = false;

    DesignCanvas* canvas_ = nullptr;
    QStackedWidget* panel_ = nullptr;
    // band
    QLineEdit* bandName_ = nullptr;
    QDoubleSpinBox* bandHeight_ = nullptr;
    QComboBox* bandSource_ = nullptr;
    QLineEdit* masterField_ = nullptr;
    QLineEdit* childField_ = nullptr;
    QLineEdit* bandVisibleIf_ = nullptr;
    QDoubleSpinBox* headerHeight_ = nullptr;
    // element
    QDoubleSpinBox* x_ = nullptr;
    QDoubleSpinBox* y_ = nullptr;
    QDoubleSpinBox* w_ = nullptr;
    QDoubleSpinBox* h_ = nullptr;
    QComboBox* anchor_ = nullptr;
    QLineEdit* text_ = nullptr;
    QLineEdit* key_ = nullptr;
    QComboBox* source_ = nullptr;
    QComboBox* field_ = nullptr;
    QLineEdit* format_ = nullptr;
    QLineEdit* visibleIf_ = nullptr;
    QComboBox* align_ = nullptr;
    QPushButton* font_ = nullptr;
    QCheckBox* fixedPitch_ = nullptr;
    QDoubleSpinBox* lineWidth_ = nullptr;
    QCheckBox* vertical_ = nullptr;
    QCheckBox* shaded_ = nullptr;
    QLineEdit* file_ = nullptr;
};

} // namespace report
