#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QStringList>

namespace Ui {
class LanguageChooseFrm;
}
class ILanguageSetting;

// Asks for the program's language on the first start. Its texts are never translated: no
// language is known yet.
class TLanguageChooseFrm : public QDialog {
    Q_OBJECT
public:
    // "Select Language" stores the chosen name in `setting`.
    explicit TLanguageChooseFrm(ILanguageSetting& setting, QWidget* parent = nullptr);
    ~TLanguageChooseFrm() override;

    void SetLanguages(const QStringList& names);
    QString SelectedLanguage() const;

private:
    void SelectClicked();

    Ui::LanguageChooseFrm* ui;
    QButtonGroup Choices;
    QStringList Names;
    ILanguageSetting& FSetting;
};

// Shows the chooser; "Select Language" stores the chosen name in `setting`.
void ShowLanguageChooser(const QStringList& names, ILanguageSetting& setting);
