#pragma once

#include <QString>

// The protected form of operators' passwords in users.password.
//
// A protected value is "$1" followed by the standard Base64 (no padding) of an 8-byte random
// salt and the first 13 bytes of the Argon2id hash of the password: 30 characters, so it fits
// the column's 31. "$" never occurs in Base64 text, which is how a protected value is told
// apart from the plain Base64 text of the password that earlier installations stored.
namespace secret {

// A new protected value of the password, with a fresh salt.
QString hashUserPassword(const QString& password);

// True when the password matches the stored value: a protected value that verifies, or,
// for rows of earlier installations, the Base64 text (MIME alphabet, "=" padding) of the
// password's UTF-8 bytes. An empty or malformed stored value matches nothing.
bool verifyUserPassword(const QString& password, const QString& stored);

// True when the stored value is in the protected form.
bool isProtectedUserPassword(const QString& stored);

// A random password of `length` characters from letters and digits that are hard to
// mix up, for accounts made by tools (printed once, never stored in the clear).
QString generatePassword(int length = 14);

} // namespace secret
