/*
 * Turns a list of names into radio buttons and saves the picked name on the select click. A
 * button's id in the group is its position in the list, which leads from the checked button back
 * to its name. SetLanguages has to run before the dialog is shown, as ShowLanguageChooser does, or
 * there is nothing to pick.
 */
#include "LanguageChooseFrm.h"
#include "Language.h"
#include "ui_LanguageChooseFrm.h"

#include <QRadioButton>

TLanguageChooseFrm::TLanguageChooseFrm(ILanguageSetting& setting, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(new Ui::LanguageChooseFrm), FSetting(setting) {
    ui->setupUi(this);
    connect(ui->SelectBtn, &QPushButton::clicked, this, &TLanguageChooseFrm::SelectClicked);
}

TLanguageChooseFrm::~TLanguageChooseFrm() {
    delete ui;
}

void TLanguageChooseFrm::SetLanguages(const QStringList& names) {
    for (QAbstractButton* b : Choices.buttons()) {
        Choices.removeButton(b);
        delete b;
    }
    Names = names;
    for (int i = 0; i < names.size(); ++i) {
        auto* radio = new QRadioButton(names.at(i), ui->LanguageGrp);
        ui->ChoicesLayout->addWidget(radio);
        Choices.addButton(radio, i);
    }
    if (!names.isEmpty()) {
        Choices.button(0)->setChecked(true);
        ui->LanguageGrp->setMinimumHeight(20 * int(names.size()) + 40);
    }
    adjustSize();
}

QString TLanguageChooseFrm::SelectedLanguage() const {
    // With nothing checked the id is -1, which is outside the list, and value() gives an empty
    // string.
    return Names.value(Choices.checkedId());
}

void TLanguageChooseFrm::SelectClicked() {
    if (!Names.isEmpty())
        FSetting.Save(SelectedLanguage());
    // Without names the dialog still closes, and the stored setting stays as it was.
    accept();
}

void ShowLanguageChooser(const QStringList& names, ILanguageSetting& setting) {
    TLanguageChooseFrm chooser(setting);
    chooser.SetLanguages(names);
    chooser.exec();
}
