/*
 * Keeps a row of notice panels inside a host widget, with a hash from each panel widget to its
 * text, conversation, close procedure and order number. Add builds the widgets and then registers
 * them; the "X" button goes through ClosePanel, an answer goes through Remove, and both end in
 * Detach, which takes the widget away. The mutex guards the hash and the answer list but is
 * released before a callback or Detach runs, because it is not recursive and those paths lock it
 * again.
 */
#include "InfoStackPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

TInfoStackPanel::TInfoStackPanel(QWidget* host) : QObject(host), Host(host) {
    // Without a host the object still keeps its items; the later uses of Host test it again
    // because the QPointer turns null when the widget is destroyed.
    if (!Host)
        return;
    if (!Host->layout()) {
        auto* layout = new QHBoxLayout(Host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setAlignment(Qt::AlignLeft);
    }
    Host->hide();
}

TInfoStackPanel::~TInfoStackPanel() = default;

void TInfoStackPanel::BeginAsking() {
    QMutexLocker locker(&Lock);
    Asking = true;
    // Cleared at both ends, so an answer left from one question cannot swallow the notice of the
    // next.
    AnsweredWhileAsking.clear();
}

void TInfoStackPanel::EndAsking() {
    QMutexLocker locker(&Lock);
    Asking = false;
    AnsweredWhileAsking.clear();
}

QWidget* TInfoStackPanel::Add(const QString& text, const TForwardInfo& info, TCloseProc close) {
    {
        QMutexLocker locker(&Lock);
        // Example: during asking, Remove("512") finds no notice and stores "512"; Add for a
        // conversation with EventId "512" then matches it, uses the key up and returns null before
        // any widget exists.
        const auto answered = std::find_if(AnsweredWhileAsking.cbegin(), AnsweredWhileAsking.cend(),
                                           [&](const QString& key) { return info.Matches(key); });
        if (answered != AnsweredWhileAsking.cend()) {
            AnsweredWhileAsking.removeAt(answered - AnsweredWhileAsking.cbegin());
            return nullptr;
        }
    }
    auto* panel = new QFrame(Host);
    // The texts are translated by whoever adds the notice.
    panel->setProperty("noLang", true);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::ToolTipBase);
    panel->setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(5, 0, 5, 0);
    auto* label = new QLabel(text, panel);
    label->setObjectName(QStringLiteral("NoLangInfoLab"));
    label->setForegroundRole(QPalette::ToolTipText);
    auto* button = new QPushButton(QStringLiteral("X"), panel);
    button->setObjectName(QStringLiteral("NoLangCloseBtn"));
    // The larger of the two heights makes the button square without cutting off its "X".
    const int side = std::max(label->sizeHint().height(), button->sizeHint().height());
    button->setFixedSize(side, side);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addWidget(button);
    auto* separator = new QFrame(panel);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(separator);
    {
        QMutexLocker locker(&Lock);
        // The order number is taken under the lock and grows with each notice, since the hash
        // itself keeps no insertion order.
        Items.insert(panel, TInfoItem{text, info, std::move(close), NextOrder++});
    }
    connect(button, &QPushButton::clicked, this, [this, panel] { ClosePanel(panel); });
    if (Host) {
        Host->layout()->addWidget(panel);
        Host->show();
    }
    return panel;
}

void TInfoStackPanel::ClosePanel(QWidget* panel) {
    TCloseProc close;
    TForwardInfo info;
    {
        // The procedure and the conversation are copied out, so they outlive the item if the
        // procedure removes it, and the call runs unlocked.
        QMutexLocker locker(&Lock);
        const auto it = Items.constFind(panel);
        if (it == Items.constEnd())
            return;
        close = it->Close;
        info = it->Info;
    }
    // The close procedure may remove the notice itself; a second removal does nothing.
    if (close)
        close(info);
    RemovePanel(panel);
}

bool TInfoStackPanel::RemovePanel(QWidget* panel) {
    {
        QMutexLocker locker(&Lock);
        // The hash decides who removes a panel: a second caller finds nothing and never reaches
        // Detach.
        if (!Items.remove(panel))
            return false;
    }
    Detach(panel);
    return true;
}

void TInfoStackPanel::Detach(QWidget* panel) {
    panel->hide();
    if (Host && Host->layout())
        Host->layout()->removeWidget(panel);
    // Count takes the lock, so Detach must be called without it.
    if (Host && Count() == 0)
        Host->hide();
    // Freed once the handler that removed it (its own "X" button, maybe) has returned.
    panel->deleteLater();
}

bool TInfoStackPanel::Remove(const QString& key) {
    QList<QWidget*> gone;
    {
        QMutexLocker locker(&Lock);
        // One key can match several notices, so the walk goes on after a hit; erase returns the
        // next valid iterator.
        for (auto it = Items.begin(); it != Items.end();) {
            if (it->Info.Matches(key)) {
                gone << it.key();
                it = Items.erase(it);
            } else {
                ++it;
            }
        }
        // The key is stored under the same lock as the search, so Add cannot slip in between the
        // two.
        if (gone.isEmpty() && Asking && !key.isEmpty())
            AnsweredWhileAsking << key;
    }
    for (QWidget* panel : gone)
        Detach(panel);
    return !gone.isEmpty();
}

bool TInfoStackPanel::Contains(const QString& key) const {
    QMutexLocker locker(&Lock);
    return std::any_of(Items.cbegin(), Items.cend(),
                       [&](const TInfoItem& item) { return item.Info.Matches(key); });
}

int TInfoStackPanel::Count() const {
    QMutexLocker locker(&Lock);
    return int(Items.size());
}

std::optional<TForwardInfo> TInfoStackPanel::First() const {
    QMutexLocker locker(&Lock);
    const TInfoItem* first = nullptr;
    for (const TInfoItem& item : Items)
        if (!first || item.Order < first->Order)
            first = &item;
    return first ? std::optional<TForwardInfo>(first->Info) : std::nullopt;
}

QList<TForwardInfo> TInfoStackPanel::Infos() const {
    QMutexLocker locker(&Lock);
    // The pointers into the hash stay valid because the lock is held until the conversations are
    // copied.
    QList<const TInfoItem*> items;
    for (const TInfoItem& item : Items)
        items << &item;
    std::sort(items.begin(), items.end(),
              [](const TInfoItem* a, const TInfoItem* b) { return a->Order < b->Order; });
    QList<TForwardInfo> infos;
    for (const TInfoItem* item : std::as_const(items))
        infos << item->Info;
    return infos;
}
