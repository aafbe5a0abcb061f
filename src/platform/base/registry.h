#pragma once

#include <stdexcept>

#include <QString>
#include <QStringList>

// The registry file could not be read or written.
class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Stands in for the Windows registry: an INI file with one section per key, named in its
// Windows form ("HKEY_CURRENT_USER\Software\nvsoft\qmvsys"), and one line per string value.
// The unnamed (default) value of a key is written as "@". Key paths and value names match
// without regard to case, as in the registry. Every call reads the file and every change
// writes it at once; a corrupt or unwritable file throws RegistryError.
//
// The file is the one set by setFileName(), else $KESTROW_REGISTRY_FILE, else
// "kestrow/registry.ini" in the user's config folder.
class Registry {
public:
    static QString fileName();
    // Uses another file (tests); an empty name returns to the usual one.
    static void setFileName(const QString &path);

    // An empty name is the key's default value.
    static QString value(const QString &key, const QString &name, const QString &defaultValue = {});
    static bool containsKey(const QString &key);
    static bool contains(const QString &key, const QString &name);
    static QStringList valueNames(const QString &key);
    static QStringList subKeys(const QString &key);

    // Creates the key when it is missing.
    static void setValue(const QString &key, const QString &name, const QString &value);
    static void removeValue(const QString &key, const QString &name);
    // Removes the key with its values and all keys below it.
    static void removeKey(const QString &key);
};
