/*
 * Turns a stored link's text into a web or file URL, asks the operator and passes the URL to the
 * opener. HyperLinkUrl answers with an empty URL for what it does not accept, which OpenHyperLink
 * logs and reports without asking.
 */
#include "LinkOpener.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"

#include <QDesktopServices>
#include <QDir>

bool TDesktopLinkOpener::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QUrl HyperLinkUrl(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    // A plain absolute path names a file ("\\server\plans\a.pdf", "/srv/plans/a.pdf"); a
    // resource path (":/...") is none of the station's files.
    if (!text.startsWith(u':') && !text.contains(QLatin1String("://")) &&
        QDir::isAbsolutePath(text))
        return QUrl::fromLocalFile(QDir::fromNativeSeparators(text));
    // Strict parsing leaves malformed text invalid instead of mending it. A bare host name parses,
    // but as a path without a scheme, so it ends at the empty URL below.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty())
        return url;
    if (scheme == QLatin1String("file") && url.isLocalFile() &&
        QDir::isAbsolutePath(url.toLocalFile()))
        return url;
    return {};
}

bool OpenHyperLink(const QString& address, ILinkOpener& opener, IOperatorMessages* boxes,
                   QWidget* owner) {
    const auto cannot = [&] {
        ShowMessageBox(boxes, Tr(QStringLiteral("cantOpenLink")), Tr(QStringLiteral("error")),
                       miError, owner, mbOk);
        return false;
    };
    const QUrl url = HyperLinkUrl(address);
    if (url.isEmpty()) {
        ProgramLog(QStringLiteral("The link is no web or file address: ") + address);
        return cannot();
    }
    QString question = Tr(QStringLiteral("OpenLinkQuestion"));
    // The question shows the URL that will be opened, not the stored text; toDisplayString leaves
    // out a password in it.
    question.replace(QLatin1String("%s"), url.toDisplayString());
    // A declined question returns false without the error message.
    if (ShowMessageBox(boxes, question, Tr(QStringLiteral("Confirm")), miConfirm, owner,
                       mbYes | mbNo) != mrYes)
        return false;
    if (!opener.OpenUrl(url))
        return cannot();
    return true;
}
