#pragma once

#include "Wiring.h"

#include <QList>
#include <QObject>
#include <QString>

class QKeyEvent;
namespace sql {
class Connection;
}

// One command of the main window that can have a key.
struct TShortcutItem {
    int Key = 0; // a key with its modifiers (QKeyCombination::toCombined()); 0: no key
    QString Name; // translation key of the command's name
    int Id = 0;
    int Type = 0; // 1 general, 2 events window, 3 list window; 0 on no tab
};

// What runs the command of a key.
class IShortcutCommands {
public:
    virtual ~IShortcutCommands() = default;
    // Whether the key of the command (0: a command key no command has) is taken now; a key not
    // taken stays the window's that has it (a modal window's own keys).
    virtual bool TakesShortcut(int id) const = 0;
    virtual void ExecuteShortcut(int id) = 0;
};

// The station's configured keys. While its hook is on, a key pressed anywhere in the program
// that may be a command's key (F1-F12, Esc, anything with Ctrl but Ctrl+C, V and X) is taken:
// the command that has it runs, and no control sees the key even when none has it.
class TShortcutList : public QObject {
    Q_OBJECT
public:
    enum TError { ListMissing = 1, IdNotFound = 4, IndexOutOfRange = 5 };

    explicit TShortcutList(QObject* parent = nullptr);
    ~TShortcutList() override;

    void Add(const QString& name, int key, int type, int id);
    void Clear() { FItems.clear(); }
    const QList<TShortcutItem>& Items() const { return FItems; }
    // The first item with that key; nullptr when none (or for no key).
    const TShortcutItem* FindByShortcut(int key) const;
    const TShortcutItem* FindById(int id) const;
    // An unknown id raises Failed(IdNotFound) and changes nothing.
    void SetShortcutById(int id, int key);

    // The hook on the application's key presses; the commands it runs.
    void InstallHook();
    void SetHookEnabled(bool enabled) { FHookEnabled = enabled; }
    bool HookEnabled() const { return FHookEnabled; }
    TPort<IShortcutCommands> Commands{"TShortcutList.Commands"};

    // The key a key press stands for as a command's key: 0 when the press is no candidate.
    // Shift and Alt take no part.
    static int KeyOfPress(int key, Qt::KeyboardModifiers modifiers);
    // The platform's text of a key and back ("F5", "Ctrl+N", "Esc"); 0 for a text that is no
    // single key.
    static QString TextOfKey(int key);
    static int KeyOfText(const QString& text);
    static bool IsFunctionOrEscape(int key);

signals:
    void Failed(int code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<TShortcutItem> FItems;
    bool FHookEnabled = true;
    bool FInstalled = false;
};

// The station's shortcuts table on a connection (the main one).
class TShortcutTable {
public:
    explicit TShortcutTable(sql::Connection* connection) : FDb(connection) {}
    sql::Connection* Connection() const { return FDb; }
    // Fills the list with every row, in the order returned.
    void Load(TShortcutList& list) const;
    // Writes every item's key back, all or none (a failure is raised after the rollback).
    void Save(const TShortcutList& list) const;

private:
    sql::Connection* FDb;
};
