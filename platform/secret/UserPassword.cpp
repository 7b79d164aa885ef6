/*
 * Hashes, checks and generates operators' passwords. hashUserPassword and verifyUserPassword share
 * derive, so both must keep the same salt widening and cost limits for a stored value to verify.
 * Values without the marker are compared as plain Base64.
 */
#include "UserPassword.h"

#include <QByteArray>

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace secret {

namespace {

const QLatin1StringView marker("$1");
// Together 21 bytes, which Base64 turns into 28 characters without padding. Changing either size
// makes existing values fail the length check in verifyUserPassword.
constexpr std::size_t saltBytes = 8;
constexpr std::size_t hashBytes = 13;

// The static makes the library start once, and a failure is remembered and thrown on each later
// call.
void initialise() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// Argon2id of the password with the short salt widened to the library's salt size.
std::array<unsigned char, crypto_pwhash_BYTES_MIN> derive(const QString& password,
                                                          const unsigned char* salt) {
    initialise();
    // Bytes after the short salt stay zero, so the same 8 bytes give the same full salt again.
    std::array<unsigned char, crypto_pwhash_SALTBYTES> fullSalt{};
    std::copy(salt, salt + saltBytes, fullSalt.begin());
    const QByteArray utf8 = password.toUtf8();
    std::array<unsigned char, crypto_pwhash_BYTES_MIN> out{};
    // The limits are not stored with the hash; other limits would give another hash and existing
    // passwords would no longer match.
    if (crypto_pwhash(out.data(), out.size(), utf8.constData(),
                      static_cast<unsigned long long>(utf8.size()), fullSalt.data(),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

} // namespace

QString hashUserPassword(const QString& password) {
    initialise();
    unsigned char salt[saltBytes];
    randombytes_buf(salt, sizeof salt);
    const auto hash = derive(password, salt);
    QByteArray raw(reinterpret_cast<const char*>(salt), saltBytes);
    raw.append(reinterpret_cast<const char*>(hash.data()), hashBytes);
    return marker + QString::fromLatin1(raw.toBase64(QByteArray::OmitTrailingEquals));
}

bool isProtectedUserPassword(const QString& stored) {
    return stored.startsWith(marker);
}

bool verifyUserPassword(const QString& password, const QString& stored) {
    if (stored.isEmpty())
        return false;
    if (isProtectedUserPassword(stored)) {
        const auto decoded = QByteArray::fromBase64Encoding(
            stored.mid(marker.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // The exact length guarantees that the salt and the 13 hash bytes behind it can be read.
        if (!decoded || decoded.decoded.size() != static_cast<qsizetype>(saltBytes + hashBytes))
            return false;
        const auto* salt = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
        const auto hash = derive(password, salt);
        return sodium_memcmp(hash.data(), salt + saltBytes, hashBytes) == 0;
    }
    const QByteArray expected = password.toUtf8().toBase64();
    const QByteArray given = stored.toLatin1();
    initialise();
    // sodium_memcmp takes a single length, so the sizes are compared first.
    return expected.size() == given.size() && sodium_memcmp(expected.constData(), given.constData(),
                                                            static_cast<size_t>(given.size())) == 0;
}

QString generatePassword(int length) {
    initialise();
    // Leaves out I, O, l, 0 and 1. randombytes_uniform picks each of the 57 characters with equal
    // chance, which a plain modulo would not.
    static const QLatin1StringView alphabet(
        "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out.append(QChar(alphabet.at(randombytes_uniform(static_cast<uint32_t>(alphabet.size())))));
    return out;
}

} // namespace secret
