#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QStringList>

namespace Ui {
class LanguageChooseFrm;
}

// Asks for the program's language on the first start. Its texts are never translated: no
// language is known yet.
class TLanguageChooseFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLanguageChooseFrm(QWidget* parent = nullptr);
    ~TLanguageChooseFrm() override;

    void SetLanguages(const QStringList& names);
    QString SelectedLanguage() const;

private:
    void SelectClicked();

    Ui::LanguageChooseFrm* ui;
    QButtonGroup Choices;
    QStringList Names;
};

// Shows the chooser (made once and kept); "Select Language" stores the chosen name.
void ShowLanguageChooser(const QStringList& names);
