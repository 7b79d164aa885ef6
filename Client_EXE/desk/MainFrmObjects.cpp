// The main window's share of the objects tab: the page change, the object list's preparation,
// the desk around an edit of the object card, and the object-state pictures.
#include "MainFrm.h"

#include "EventCardFra.h"
#include "EventRoad.h"
#include "Language.h"
#include "ProgramLog.h"
#include "Session.h"

#include "ui_MainFrm.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The page is found by the object name given in BuildDesk, as no member keeps a pointer to it.
// Renaming the page there would make this return null.
QWidget* ObjectsPage(const QTabWidget* tabs) {
    return tabs->findChild<QWidget*>(QStringLiteral("ObjectsTBS"));
}

// Relative to the working folder, as installed; beside the program as a fallback.
QString IconPath(const QString& name) {
    const QString relative = QStringLiteral("Icons/") + name;
    if (QFile::exists(relative))
        return relative;
    // This path is not checked for existence. A file missing in both places shows itself as a null
    // image in LoadObjectStateIcons.
    return QDir(QCoreApplication::applicationDirPath()).filePath(relative);
}
} // namespace

void TMainFrm::PlaceObjectsTab(QWidget* frame) {
    QWidget* page = ObjectsPage(MainPGC);
    if (!page || !frame)
        return;
    // The cast gives null when the page has no layout yet. A layout from an earlier call is used
    // again, and a further frame is then added below the first.
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    if (!layout) {
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    frame->setParent(page);
    layout->addWidget(frame);
}

// Creates a layout without looking for an existing one, so it is meant for a single call: Qt lets
// a widget have just one layout.
void TMainFrm::PlaceObjectStateTab(QWidget* frame) {
    QWidget* page = MainPGC->findChild<QWidget*>(QStringLiteral("ObjectStateTBS"));
    if (!page || !frame)
        return;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    frame->setParent(page);
    layout->addWidget(frame);
}

// Runs on a change of page, and is also called directly by ShowDeskObject when the objects page is
// already in front. An index without a page gives null, which passes through the branches and is
// merely remembered.
void TMainFrm::MainPGCChange(int index) {
    QWidget* page = MainPGC->widget(index);
    IObjectsTab* tab = page && page == ObjectsPage(MainPGC) ? ObjectsTab.Get() : nullptr;
    if (tab) {
        // The card starts no edit while the tab is being shown.
        tab->SetEditSuppressed(true);
        // Does its work on the first visit only; afterwards the tab reports itself prepared and
        // the call returns at once.
        InitObjectsFrame();
        tab->SetEditSuppressed(false);
        tab->ApplyLayout();
        // The filter is built when the tab is first opened, not at start-up. The log lines on both
        // sides let its duration be read from the log.
        if (!tab->FilterInitialized()) {
            ProgramLog(QStringLiteral("[OBJECTS] Initializing frame..."));
            tab->InitFilterFrame();
            ProgramLog(QStringLiteral("[OBJECTS] Frame initialized."));
        }
        const int custom = tab->CustomObjectRelationId();
        // A custom object is dropped only on the way from the events tab, when no event is open or
        // the card's relation differs. With custom 42, a card showing 17 selects the first object,
        // while a card showing 42 keeps the custom one.
        if (PreviousPage == EventsTBS && custom != 0) {
            if (Form().Is(TMainFormState::Empty)) {
                ProgramLog(QStringLiteral("[OBJECTS] Going from Events tab; Custom object "
                                          "present but event is closed. Selecting first."));
                tab->SelectFirstObject();
            } else if (FRoad && FRoad->Card() &&
                       FRoad->Card()->Shown().Field("relationid_").toInt() != custom) {
                tab->SelectFirstObject();
            }
        }
    } else if (page == EventsTBS) {
        page->setFocus();
    } else if (page && page->objectName() == QLatin1String("ObjectStateTBS")) {
        emit ObjectStateTBSShow();
    }
    // Written last, because the test above needs the page being left. When ShowDeskObject calls in
    // with the objects page already in front, this holds that page, and the custom object is not
    // dropped.
    PreviousPage = page;
}

// The frame is translated before PrepareForUse, and both steps are skipped once the tab is
// prepared, so repeated page changes cost nothing here.
void TMainFrm::InitObjectsFrame() {
    IObjectsTab* tab = ObjectsTab.Get();
    if (!tab || tab->Prepared())
        return;
    if (AppLanguage)
        AppLanguage->TranslateComponent(tab->Frame());
    tab->PrepareForUse();
}

// With false, the events tab is hidden and the tool bar, the list and the events page are
// disabled; a matching call with true has to follow, or the desk stays locked.
void TMainFrm::EnableObjectsFrame(bool enabled) {
    // Without this permission the tab's visibility is left alone, so enabling the desk again
    // cannot reveal a tab the user may not see.
    if (FSession.HasPermission(pcSeeEventsWindow))
        MainPGC->setTabVisible(MainPGC->indexOf(EventsTBS), enabled);
    // The tool bar's commands and the menu items they stand for.
    for (QAction* action : ToolBar->actions())
        action->setEnabled(enabled);
    if (IObjectsTab* tab = ObjectsTab.Get())
        tab->EnableList(enabled);
    EventsTBS->setEnabled(enabled);
}

// ---------------------------------------------------------------- object-state pictures

void TMainFrm::LoadObjectStateIcons() {
    // The position is the state's number, 0 unknown, 1 open and 2 closed, and the same index
    // serves the colours, squares, icons and composed images.
    const char* const files[] = {"Unknown.png", "Open.png", "Closed.png"};
    const char* const invalid[] = {"Image for the unknown object state is invalid.",
                                   "Image for the open object state is invalid.",
                                   "Image for the closed object state is invalid."};
    for (int state = 0; state < 3; ++state) {
        // A black square stands in until ComposeObjectStateIcons has the real colours, so
        // ObjectStateImage has something to return for a state whose picture fails to load.
        FStateSquares[state] = QImage(16, 16, QImage::Format_ARGB32);
        FStateSquares[state].fill(Qt::black);
        FStateImages[state] = FStateSquares[state];
        QImage icon(IconPath(QLatin1String(files[state])));
        if (icon.isNull())
            continue; // a missing picture is dropped silently
        // Composing relies on the picture's transparency, so one without an alpha channel or with
        // another depth is logged and left out. Its icon stays null, and the grids then draw the
        // colour alone.
        if (!icon.hasAlphaChannel() || icon.depth() != 32) {
            ProgramLog(QLatin1String(invalid[state]));
            continue;
        }
        FStateIcons[state] = icon.convertToFormat(QImage::Format_ARGB32);
    }
}

QImage TMainFrm::ObjectStateImage(int state) const {
    return state >= 0 && state < 3 ? FStateImages[state] : QImage();
}

void TMainFrm::UpdateObjectStateIcons() {
    // The colours are those MSOpenCloseSettingsQuery read last (SettingsUpdated).
    ComposeObjectStateIcons(OpenCloseSettings.Colors);
    // A state without a usable picture is drawn as its colour alone.
    for (int state = 0; state < 3; ++state)
        GridPaint.StatePictures[state] =
            FStateIcons[state].isNull() ? QImage() : FStateImages[state];
}

// Lays each picture over a square of its state's colour. One changed colour recomposes all the
// states; with none changed the method returns without drawing.
void TMainFrm::ComposeObjectStateIcons(const QColor colors[3]) {
    bool changed = false;
    // A square is filled with a single colour, so its pixel at 0, 0 speaks for the whole. The null
    // test comes first because a null image has no pixel to read.
    for (int state = 0; state < 3; ++state)
        changed |=
            FStateSquares[state].isNull() || FStateSquares[state].pixelColor(0, 0) != colors[state];
    if (!changed)
        return;
    for (int state = 0; state < 3; ++state) {
        FStateSquares[state].fill(colors[state]);
        if (FStateIcons[state].isNull())
            continue; // the list keeps what it held
        QImage composed = FStateSquares[state];
        {
            // The block ends the painter before the pixels are changed below; an image should not
            // be altered while a painter is active on it.
            QPainter painter(&composed);
            painter.drawImage(0, 0, FStateIcons[state]);
        }
        // Each pixel is as opaque as the square and the picture together.
        for (int y = 0; y < composed.height(); ++y)
            for (int x = 0; x < composed.width(); ++x) {
                QColor c = composed.pixelColor(x, y);
                // A picture smaller than the square adds 0 beyond its own edge; without the bounds
                // test pixelColor would be asked for a point outside it.
                const int alpha = FStateSquares[state].pixelColor(x, y).alpha() +
                                  (x < FStateIcons[state].width() && y < FStateIcons[state].height()
                                       ? FStateIcons[state].pixelColor(x, y).alpha()
                                       : 0);
                // A square with alpha 100 under a picture pixel with 80 gives 180. An opaque
                // square starts at 255, and the sum is cut back to that highest allowed value.
                c.setAlpha(qMin(255, alpha));
                composed.setPixelColor(x, y, c);
            }
        FStateImages[state] = composed;
    }
}
