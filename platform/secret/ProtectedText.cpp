/*
 * Encrypts text with libsodium's secretbox under a key kept in a file, and decrypts it again.
 * protectText and openProtected both get the key through loadOrCreateKey, which also initialises
 * the library and so must come before the other cryptographic calls. Only protectText may create
 * the key file; when reading, a missing or damaged key yields no value instead of an exception.
 * unprotectText chooses between the protected form and the older ones by the marker.
 */
#include "ProtectedText.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <sodium.h>

namespace secret {
namespace {

const QLatin1String kMarker("ORVX1:");

// Holds the key bytes and wipes them when done.
class Key {
public:
    // The size set here is also the file length that readKey demands.
    Key() : bytes(crypto_secretbox_KEYBYTES, '\0') {}
    ~Key() { sodium_memzero(bytes.data(), size_t(bytes.size())); }
    // QByteArray copies share a buffer until one is written to, so wiping one Key would leave the
    // bytes alive in its copy.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    unsigned char* data() { return reinterpret_cast<unsigned char*>(bytes.data()); }

    QByteArray bytes;
};

void initSodium() {
    if (sodium_init() < 0)
        throw Error("The cryptography library could not be initialised.");
}

// Returns false for an absent, an unopenable and a wrongly sized file alike; loadOrCreateKey tells
// them apart with exists().
bool readKey(QFile& file, Key& key) {
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Asks for one byte more than the key so that an overlong file is noticed: for a 32-byte key,
    // 33 bytes come back and the size check fails.
    const QByteArray content = file.read(key.bytes.size() + 1);
    file.close();
    if (content.size() != key.bytes.size())
        return false;
    std::copy(content.begin(), content.end(), key.bytes.begin());
    // Keep the file private even when someone loosened its permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// The key is a file of random bytes in the user's configuration folder, created owner-only on
// first use. On Windows the natural home for it is DPAPI (CryptProtectData for the current
// user) around the same bytes: this function is the one place to change.
void loadOrCreateKey(Key& key, bool create) {
    initSodium();
    const QString path = keyFile();
    QFile file(path);
    if (readKey(file, key))
        return;
    // An unusable key file is not replaced, since a new key could not open values protected with
    // the old one.
    if (file.exists())
        throw Error("The password key file is unreadable or damaged.");
    if (!create)
        throw Error("The password key file does not exist.");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw Error("The folder of the password key file cannot be created.");
    randombytes_buf(key.data(), size_t(key.bytes.size()));
    // NewOnly: when another process created the key first, use that one.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const bool written = file.write(key.bytes) == key.bytes.size() && file.flush();
        file.close();
        // A partial file left behind would be rejected as damaged on every later call.
        if (!written) {
            file.remove();
            throw Error("The password key file cannot be written.");
        }
        return;
    }
    if (readKey(file, key))
        return;
    throw Error("The password key file cannot be created.");
}

// The conversion to QString does the decoding, so hasError() means something only after it.
std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> openProtected(const QString& stored) {
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kMarker.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray& box = *decoded;
    // The nonce takes 24 bytes and the authentication tag 16, so exactly 40 bytes hold an empty
    // text. Anything shorter would make the unsigned subtractions below wrap around.
    if (box.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    Key key;
    try {
        loadOrCreateKey(key, false);
    } catch (const Error&) {
        return std::nullopt; // without the key the value cannot be read: the same as damaged
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const auto* cipher = nonce + crypto_secretbox_NONCEBYTES;
    const auto cipherSize = size_t(box.size()) - crypto_secretbox_NONCEBYTES;
    QByteArray plain(qsizetype(cipherSize - crypto_secretbox_MACBYTES), '\0');
    // Fails when the key is wrong or any byte was altered, because the tag is checked before text
    // is released.
    const bool opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                                   cipher, cipherSize, nonce, key.data()) == 0;
    std::optional<QString> text;
    if (opened)
        text = decodeUtf8(plain);
    sodium_memzero(plain.data(), size_t(plain.size()));
    return text;
}

} // namespace

QString keyFile() {
    // An empty variable counts as unset.
    const QString overridden = qEnvironmentVariable(kKeyFileVariable);
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvex/password.key");
}

bool isProtectedText(const QString& stored) {
    return stored.startsWith(kMarker);
}

QString protectText(const QString& plain) {
    Key key;
    loadOrCreateKey(key, true);
    QByteArray message = plain.toUtf8();
    // Room for nonce, tag and text: an 8-byte password makes 48 bytes, which is 64 Base64
    // characters after the marker.
    QByteArray box(
        qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A fresh nonce for each call, as secretbox requires under one key; the same password thus
    // gives a different result each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          size_t(message.size()), nonce, key.data());
    sodium_memzero(message.data(), size_t(message.size()));
    return kMarker + QString::fromLatin1(box.toBase64());
}

std::optional<QString> unprotectText(const QString& stored, LegacyForm legacy) {
    // The marker decides first, so protected values open whatever legacy form the caller names.
    if (isProtectedText(stored))
        return openProtected(stored);
    if (legacy == LegacyForm::PlainText)
        return stored;
    const QString trimmed = stored.trimmed();
    // Base64 is pure ASCII, so any other character is refused before the narrowing to Latin-1.
    for (const QChar c : trimmed)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decodeUtf8(*decoded);
}

} // namespace secret
