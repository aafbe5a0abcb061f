#pragma once

#include <stdexcept>

#include <QString>

// A stored password could not be locked or unlocked: a changed stored text, another key, or a
// missing or damaged key file. Never carries the password.
class QmvsysError : public std::runtime_error {
public:
    explicit QmvsysError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Turns a marketplace password into the printable text kept in the database, and back.
// The text is encrypted and authenticated (libsodium secret box) under a random key made for
// this installation and kept in a file that only its owner may read (qmvsysKeyFile(), created
// on first use); the given key text is mixed into it, so unlock() needs the same key text as
// lock(). Each lock() gives a new text, even for the same password.
//
// unlock(lock(x, k), k) == x. An empty stored text unlocks to an empty password (no password
// set); anything that does not unlock exactly throws QmvsysError rather than giving a wrong
// password.
QString lock(const QString &text, const QString &key);
QString unlock(const QString &stored, const QString &key);

// The key text to pass to lock() and unlock(): the value "Key" of
// HKEY_CURRENT_USER\Software\nvsoft\qmvsys in the registry, "wq" when missing or empty.
QString qmvsysKey();

// The per-installation key file: "nvsoft/qmvsys.key" in the Program Files folder.
QString qmvsysKeyFile();
