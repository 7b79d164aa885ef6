#pragma once
// An operator's desk in a process of its own, driven over its standard input by a test: the
// lines it answers, in order, and a quit when the test is done with it.

#include <QProcess>
#include <QStringList>

struct DeskProcess {
    DeskProcess(const QString& program, const QString& station, quint16 port, qint64 userId,
                const QString& userName)
        : UserId(userId), UserName(userName) {
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&Process, &QProcess::readyReadStandardOutput, &Process, [this] {
            while (Process.canReadLine())
                Lines << QString::fromUtf8(Process.readLine()).trimmed();
        });
        Process.start(program, {station, QString::number(port), QString::number(userId), userName});
    }
    ~DeskProcess() {
        if (Process.state() == QProcess::NotRunning)
            return;
        Send(QStringLiteral("quit"));
        if (!Process.waitForFinished(3000))
            Process.kill();
        Process.waitForFinished(1000);
    }
    void Send(const QString& line) { Process.write((line + u'\n').toUtf8()); }

    qint64 UserId;
    QString UserName;
    QProcess Process;
    QStringList Lines;
};
