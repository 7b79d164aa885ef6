#include "SoundPlayer.h"

#include "Globals.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace {

void Log(const QString& text) {
    if (Globals && Globals->Logger)
        Globals->Logger->Log(text);
}

class TQtSoundPlayer : public TSoundPlayer {
public:
    bool IsPlaying() const override { return Effect && Effect->isPlaying(); }

    void Play(const QString& path) override {
        // Made on first use: a desk that never sounds never opens the audio device.
        if (!Effect) {
            Effect = std::make_unique<QSoundEffect>();
            QObject::connect(Effect.get(), &QSoundEffect::statusChanged, Effect.get(), [this] {
                if (Effect->status() == QSoundEffect::Error)
                    Log(QStringLiteral("[Sound] Cannot play %1.")
                            .arg(Effect->source().toLocalFile()));
            });
        }
        Effect->stop();
        const QUrl source = QUrl::fromLocalFile(path);
        if (Effect->source() != source)
            Effect->setSource(source);
        Effect->play();
    }

    void Beep() override {
        // A program without windows (the tools, some tests) has nothing to beep with.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::beep();
    }

private:
    std::unique_ptr<QSoundEffect> Effect;
};

} // namespace

std::unique_ptr<TSoundPlayer> MakeSoundPlayer() {
    return std::make_unique<TQtSoundPlayer>();
}

QString FindSoundFile(const QString& folder, const QString& name) {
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
