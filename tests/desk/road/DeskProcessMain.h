#pragma once
// The process side of a desk driven by a test: its answers on standard output and its main,
// which reads the test's lines on standard input.

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

// One line to the test; a line break inside would split it in two.
inline void Answer(QString line) {
    line.replace(u'\n', u' ');
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Builds the Desk from the arguments <station folder> <server port> <user id> <user name>,
// answers "ready" and hands each line of standard input to the desk's Command until "quit" or
// the end of the input. name is the program's, for its complaints.
template <class Desk> int RunDeskProcess(QCoreApplication& app, const char* name) {
    const QStringList args = app.arguments();
    bool portOk = false;
    const uint port = args.value(2).toUInt(&portOk);
    if (args.size() != 5 || !portOk || port == 0 || port > 65535) {
        std::fprintf(stderr, "usage: %s <station folder> <server port> <user id> <user name>\n",
                     name);
        return 2;
    }
    Desk desk(args.value(1), quint16(port), args.value(3), args.value(4));
    if (!desk.Ready()) {
        std::fprintf(stderr, "%s: cannot reach the station or the server\n", name);
        return 1;
    }
    // Standard input is read on a thread of its own; each line runs on the main thread.
    std::thread reader([&app, &desk] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line).trimmed();
            QMetaObject::invokeMethod(
                &app, [&desk, text] { desk.Command(text); }, Qt::QueuedConnection);
            if (text == QLatin1String("quit"))
                return;
        }
        // exit(), not quit(): quit() first closes the windows, and a desk's main window asks.
        QMetaObject::invokeMethod(
            &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    reader.detach(); // it may sit in a read when the test closes us
    Answer(QStringLiteral("ready"));
    return app.exec();
}
