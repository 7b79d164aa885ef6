/*
 * Keeps the list of command keys, catches them application-wide and moves them to and from the
 * database. A key press is reduced to one integer, looked up in the list, and the id found is
 * handed to the command port. The same integer form is used for stored texts, so a key loaded from
 * the table compares directly with a pressed one. Key 0 means "no key" throughout and must never
 * match a command. The filter sees nothing until the hook has been installed on an existing
 * application object.
 */
#include "ShortcutList.h"

#include "sql/Connection.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace {
const QString Component = QStringLiteral("ShortcutsTable");

// Counts 0 and the unknown key as modifiers as well, so callers reject them with the same test.
bool IsModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr || key == 0 || key == Qt::Key_unknown;
}
} // namespace

TShortcutList::TShortcutList(QObject* parent) : QObject(parent) {}

TShortcutList::~TShortcutList() = default;

void TShortcutList::Add(const QString& name, int key, int type, int id) {
    FItems.append({key, name, id, type});
}

const TShortcutItem* TShortcutList::FindByShortcut(int key) const {
    // Several items may have no key; without this test a lookup of 0 would return the first of
    // them.
    if (key == 0)
        return nullptr;
    for (const TShortcutItem& item : FItems)
        if (item.Key == key)
            return &item;
    return nullptr;
}

const TShortcutItem* TShortcutList::FindById(int id) const {
    for (const TShortcutItem& item : FItems)
        if (item.Id == id)
            return &item;
    return nullptr;
}

void TShortcutList::SetShortcutById(int id, int key) {
    for (TShortcutItem& item : FItems)
        if (item.Id == id) {
            item.Key = key;
            return;
        }
    emit Failed(IdNotFound);
}

void TShortcutList::InstallHook() {
    // Repeated calls are harmless. Without an application object the flag stays false, so a later
    // call can still install the filter.
    if (!FInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        FInstalled = true;
    }
}

bool TShortcutList::IsFunctionOrEscape(int key) {
    // Modifiers are stripped first, so a combined value such as Ctrl+F5 is recognised as F5.
    const int bare = key & ~int(Qt::KeyboardModifierMask);
    return (bare >= Qt::Key_F1 && bare <= Qt::Key_F12) || bare == Qt::Key_Escape;
}

int TShortcutList::KeyOfPress(int key, Qt::KeyboardModifiers modifiers) {
    if (IsModifierKey(key))
        return 0;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (!ctrl && !IsFunctionOrEscape(key))
        return 0;
    // Copy, paste and cut keep working.
    if (ctrl && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X))
        return 0;
    // Other modifiers are dropped here: Shift+F5 gives F5, and Ctrl+Shift+N gives the same value
    // as Ctrl+N. A plain N was already turned away above.
    return ctrl ? int(Qt::CTRL) | key : key;
}

QString TShortcutList::TextOfKey(int key) {
    return key ? QKeySequence(QKeyCombination::fromCombined(key))
                     .toString(QKeySequence::PortableText)
               : QString();
}

int TShortcutList::KeyOfText(const QString& text) {
    if (text.trimmed().isEmpty())
        return 0;
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // A sequence of several strokes, such as "Ctrl+N, Ctrl+M", has a count of 2 and gives no key.
    if (sequence.count() != 1)
        return 0;
    const QKeyCombination combination = sequence[0];
    if (IsModifierKey(combination.key()))
        return 0;
    // Read back as written: anything else is no key.
    const int key = combination.toCombined();
    return TextOfKey(key).compare(text.trimmed(), Qt::CaseInsensitive) == 0 ? key : 0;
}

// Qt offers a key first as a ShortcutOverride and, once that is accepted, sends it as a KeyPress.
// Both go through the same tests, and the command runs on the second, so one press runs it once.
bool TShortcutList::eventFilter(QObject* watched, QEvent* event) {
    if (!FHookEnabled ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    auto* press = static_cast<QKeyEvent*>(event);
    const int key = KeyOfPress(press->key(), press->modifiers());
    if (key == 0)
        return QObject::eventFilter(watched, event);
    const TShortcutItem* item = FindByShortcut(key);
    // Id 0 asks the port about a candidate key that no command has. If no port is set, the key is
    // swallowed all the same.
    const int id = item ? item->Id : 0;
    IShortcutCommands* commands = Commands.Get();
    if (commands && !commands->TakesShortcut(id))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The key comes as a key press (below), not to a window's own shortcut.
        event->accept();
        return true;
    }
    // A command key without a command reaches no control either.
    if (commands && id)
        commands->ExecuteShortcut(id);
    return true;
}

void TShortcutTable::Load(TShortcutList& list) const {
    // Cleared before the connection test, so a table without a connection leaves an empty list
    // rather than old keys.
    list.Clear();
    if (!FDb)
        return;
    const sql::ResultSet rows =
        FDb->queryFirst(QStringLiteral("SELECT * FROM [nedu].[dbo].[shortcuts]"), {}, {},
                        Component);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant type = rows.value(r, QStringLiteral("type"));
        // A text that is not a single key loads as key 0; the item stays in the list without a
        // key.
        list.Add(rows.value(r, QStringLiteral("name")).toString(),
                 TShortcutList::KeyOfText(rows.value(r, QStringLiteral("shortcut")).toString()),
                 type.isNull() ? 0 : type.toInt(), rows.value(r, QStringLiteral("id")).toInt());
    }
}

void TShortcutTable::Save(const TShortcutList& list) const {
    if (!FDb)
        return;
    // Inside a transaction the caller left open, a failure undoes only this save.
    const bool nested = FDb->transactionCount() > 0;
    FDb->exec(nested ? QStringLiteral("SAVE TRANSACTION shortcuts_save")
                     : QStringLiteral("BEGIN TRANSACTION"),
              {}, {}, Component);
    try {
        for (const TShortcutItem& item : list.Items())
            FDb->exec(QStringLiteral("UPDATE [nedu].[dbo].[shortcuts] SET shortcut = :Shortcut "
                                     "WHERE id = :Id"),
                      {{QStringLiteral("Shortcut"), TShortcutList::TextOfKey(item.Key)},
                       {QStringLiteral("Id"), item.Id}},
                      {}, Component);
        // A nested save leaves the commit to the caller who opened the transaction.
        if (!nested)
            FDb->exec(QStringLiteral("COMMIT TRANSACTION"), {}, {}, Component);
    } catch (...) {
        // The server may already have ended the transaction on the error, hence the count is
        // tested first. A failing rollback is swallowed so that the caller receives the original
        // error.
        try {
            if (FDb->transactionCount() > 0)
                FDb->exec(nested ? QStringLiteral("ROLLBACK TRANSACTION shortcuts_save")
                                 : QStringLiteral("ROLLBACK TRANSACTION"),
                          {}, {}, Component);
        } catch (...) {
        }
        throw;
    }
}
