#pragma once
// A private registry and key file per test program, and capture of what the start-up shows.

#include "OperatorBoxes.h"
#include "PlayedDialogs.h"

#include "registry/Registry.h"
#include "secret/ProtectedText.h"

#include <QStringList>
#include <QTemporaryDir>

class StartupFixture {
public:
    StartupFixture() {
        qputenv(registry::kStoreFileVariable,
                (Dir.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
        qputenv(secret::kKeyFileVariable,
                (Dir.path() + QStringLiteral("/secret.key")).toLocal8Bit());
        // Plain messages of the connection routines; the start-up's questions below.
        Boxes.Answer = [this](const TShownMessage& m) {
            Messages << m.Text;
            return int(mrOk);
        };
        Startup.Messages.Connect(&Boxes);
        Startup.OnMessageBox = [this](const QString& text, const QString&, int, int) {
            Messages << text;
            return BoxAnswer;
        };
        Startup.OnEndProgram = [this] { ++Ended; };
    }
    // Empties the registry between cases.
    void ClearRegistry() { registry::deleteKey(QStringLiteral("\\Software")); }

    QTemporaryDir Dir;
    // The program's message boxes, handed to the module and the records a test makes.
    TAnsweredBoxes Boxes;
    TScriptedStartup Startup;
    QStringList Messages;
    int BoxAnswer = 7; // No
    int Ended = 0;
};
