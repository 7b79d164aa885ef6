// One operator's object card edit in a process of its own: opens the station, starts a new
// object and a change of an existing one, says "editing", then waits. "apply" writes both as
// the card's Apply does and answers "applied <new id>"; "quit" drops them.
#include "ObjectEditSession.h"
#include "Station.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    stationdb::registerExtensions();
    sql::ConnectionSettings settings;
    settings.host = QStringLiteral("file:") + QString::fromLocal8Bit(argv[1]);
    settings.name = QStringLiteral("card");
    sql::Connection db(settings);
    TObjectEditSession changed(&db);
    changed.Load(1);
    changed.Begin();
    changed.SetValue(QStringLiteral("name"), QStringLiteral("Iš kito proceso"));
    TObjectEditSession created(&db);
    created.StartNew(QStringLiteral("08"), QStringLiteral("8"), QStringLiteral("88"), {}, {});
    created.Begin();
    std::cout << "editing" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "apply") {
            changed.Write(QStringLiteral("2"));
            const TObjectSaved saved = created.Write(QStringLiteral("2"));
            std::cout << "applied " << saved.Id << std::endl;
        } else if (line == "quit") {
            break;
        }
    }
    return 0;
}
