#include "Player.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSet>
#include <QSoundEffect>
#include <QUrl>

namespace sound {

namespace {

class QtPlayer : public Player {
public:
    explicit QtPlayer(std::function<void(const QString&)> log) : log(std::move(log)) {}

    bool isPlaying() const override { return effect && effect->isPlaying(); }

    void play(const QString& path) override {
        // Made on first use: a desk that never sounds never opens the audio device.
        if (!effect) {
            effect = std::make_unique<QSoundEffect>();
            QObject::connect(effect.get(), &QSoundEffect::statusChanged, effect.get(), [this] {
                if (effect->status() != QSoundEffect::Error)
                    return;
                // A file that cannot be played is that file's fault, not the output's: the
                // other sounds still play. Said once per file.
                const QString file = effect->source().toLocalFile();
                if (failed.contains(file))
                    return;
                failed.insert(file);
                if (log)
                    log(QStringLiteral("[Sound] Cannot play %1.").arg(file));
            });
        }
        effect->stop();
        const QUrl source = QUrl::fromLocalFile(path);
        if (effect->source() != source)
            effect->setSource(source);
        effect->play();
    }

    bool canPlay() const override { return !QMediaDevices::audioOutputs().isEmpty(); }

    void beep() override {
        // A program without windows (the tools, some tests) has nothing to beep with.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::beep();
    }

private:
    std::function<void(const QString&)> log;
    std::unique_ptr<QSoundEffect> effect;
    QSet<QString> failed; // files the sound device could not play
};

} // namespace

std::unique_ptr<Player> makePlayer(std::function<void(const QString& line)> log) {
    return std::make_unique<QtPlayer>(std::move(log));
}

QString findSoundFile(const QString& folder, const QString& name) {
    const QString wanted = name.trimmed();
    // A name is a file of the folder, never a path out of it.
    if (wanted.isEmpty() || wanted.contains(u'/') || wanted.contains(u'\\') ||
        wanted == QLatin1String("..") || wanted == QLatin1String("."))
        return QString();
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(wanted)).isFile())
        return dir.filePath(wanted);
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString& file : files)
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    return QString();
}

} // namespace sound
