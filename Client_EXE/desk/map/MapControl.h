#pragma once
// The browser that shows the monitoring server's map page. The program has one, made the first
// time a map frame attaches it and moved to whichever frame attaches it last.

#include <QImage>
#include <QString>

#include <memory>

class QWidget;

class IMapControl {
public:
    virtual ~IMapControl() = default;
    // The widget showing the page; the attaching frame becomes its parent.
    virtual QWidget* View() = 0;
    // Loads the page at the address; "blank:about" shows an empty page.
    virtual void LoadPage(const QString& address) = 0;
    // The address last loaded (empty before the first).
    virtual QString Address() const = 0;
    // What the page shows now, at the view's size.
    virtual QImage Snapshot() = 0;
};

// Makes the program's browser; a platform without one makes nothing.
class IMapControlFactory {
public:
    virtual ~IMapControlFactory() = default;
    virtual std::unique_ptr<IMapControl> CreateMapControl() = 0;
};

// The program's one browser, made on first use and kept until the program ends.
class TMapControlSlot {
public:
    TMapControlSlot() = default;
    ~TMapControlSlot();
    TMapControlSlot(const TMapControlSlot&) = delete;
    TMapControlSlot& operator=(const TMapControlSlot&) = delete;
    // Without a factory (a platform with no browser) no control is ever made.
    void SetFactory(IMapControlFactory* factory) { FFactory = factory; }
    // The control once made; nullptr before.
    IMapControl* Existing() const { return FControl.get(); }
    // The control, made now when it does not exist; nullptr when none can be made.
    IMapControl* Obtain();

private:
    IMapControlFactory* FFactory = nullptr;
    std::unique_ptr<IMapControl> FControl;
};

// Where the operator names the file a saved map picture goes to.
class IMapImageFile {
public:
    virtual ~IMapImageFile() = default;
    // The chosen path; empty when he cancelled.
    virtual QString AskMapImageFile(QWidget* owner) = 0;
};

// The program's: a save dialog for bitmaps that asks before overwriting.
class TMapImageFileDialog final : public IMapImageFile {
public:
    QString AskMapImageFile(QWidget* owner) override;
};

// The address a hidden map is given.
inline const QString& BlankMapAddress() {
    static const QString address = QStringLiteral("blank:about");
    return address;
}
