#pragma once
// The protected form of a stored database password, shared by the client (registry value
// "Password") and the plug-in library (Kastrel.xml). The program has to send the password to
// the database server, so the form is reversible: authenticated encryption (libsodium
// secretbox) under a per-user key kept outside the code and outside the stored value.
//
//   "ORVX1:" + Base64(nonce || ciphertext)
//
// Base64 never holds ':', so the marker tells a protected value from the Base64 text that
// earlier installations stored. Nothing here logs: neither values nor the key.

#include <QString>

#include <optional>
#include <stdexcept>

namespace secret {

// The environment variable that points at another key file (tests, a shared installation).
inline constexpr char kKeyFileVariable[] = "ORVEX_SECRET_KEY_FILE";
// The translation key of the message for a stored password that cannot be decoded.
inline constexpr char kCorruptedPassword[] = "CorruptedPassword";

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a value that is not in the protected form is taken to be.
enum class LegacyForm {
    Base64,    // registry values of earlier installations: Base64 of the UTF-8 text
    PlainText, // settings files of earlier installations: the password itself
};

// Throws secret::Error when the key cannot be read or created.
QString protectText(const QString& plain);

// The clear text, or nothing when the value cannot be decoded (the caller reports
// kCorruptedPassword). An empty value is an empty password.
std::optional<QString> unprotectText(const QString& stored, LegacyForm legacy = LegacyForm::Base64);

bool isProtectedText(const QString& stored);

// Where the per-user key lives; created on first use, readable by its owner only.
QString keyFile();

} // namespace secret
