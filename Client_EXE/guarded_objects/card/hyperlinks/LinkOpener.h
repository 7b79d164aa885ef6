#pragma once

#include <QString>
#include <QUrl>

class IOperatorMessages;
class QWidget;

// Hands an address to the system's default program for it.
class ILinkOpener {
public:
    virtual ~ILinkOpener() = default;
    // False when nothing could open it.
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// The desktop's own handler for the address.
class TDesktopLinkOpener final : public ILinkOpener {
public:
    bool OpenUrl(const QUrl& url) override;
};

// The address of a stored link as a web or file address; an empty URL when it is neither (any
// other scheme, a relative path, no address at all), so that no link can run a command.
QUrl HyperLinkUrl(const QString& address);

// Opens a stored link once the operator has confirmed where it leads; a link that is no web or
// file address, or that nothing could open, is reported with "cantOpenLink". True when opened.
bool OpenHyperLink(const QString& address, ILinkOpener& opener, IOperatorMessages* boxes,
                   QWidget* owner);
