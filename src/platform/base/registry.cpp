/*
 * Maps registry-style calls onto an INI file. Each call reads the whole file through readFile(),
 * turns the key into one spelling with keyPath() and the value name with valueName(), and any
 * change is saved at once. Sub-keys are sections whose names continue the key after a backslash,
 * matched without regard to case by isBelow(). The only state is the file-name override.
 */
#include "registry.h"

#include <algorithm>

#include <QStandardPaths>

#include "inifile.h"

namespace {

// An empty override means fileName() falls back to the environment variable or the config folder.
QString &fileOverride()
{
    static QString path;
    return path;
}

const QLatin1String defaultValueName("@");

// One spelling for a key path: no blanks or backslashes at the ends, no empty levels.
QString keyPath(const QString &key)
{
    const QStringList levels = key.trimmed().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (levels.isEmpty())
        throw RegistryError(QStringLiteral("注册表键名为空。"));
    return levels.join(QLatin1Char('\\'));
}

QString valueName(const QString &name)
{
    // valueNames() turns "@" back into an empty name, so callers only ever see the empty spelling.
    return name.isEmpty() ? QString(defaultValueName) : name;
}

IniFile readFile()
{
    IniFile file(Registry::fileName());
    if (!file.isWellFormed())
        throw RegistryError(QStringLiteral("注册表文件已损坏：%1").arg(file.errorString()));
    return file;
}

void writeFile(const IniFile &file)
{
    QString error;
    if (!file.save(&error))
        throw RegistryError(error);
}

bool isBelow(const QString &section, const QString &key)
{
    // The size test comes first so at() stays in range; the backslash test makes "A\B" below "A"
    // while "AB" is not.
    return section.size() > key.size() && section.at(key.size()) == QLatin1Char('\\') &&
           section.startsWith(key, Qt::CaseInsensitive);
}

} // namespace

RegistryError::RegistryError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString Registry::fileName()
{
    if (!fileOverride().isEmpty())
        return fileOverride();
    const QString fromEnvironment = qEnvironmentVariable("KESTROW_REGISTRY_FILE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/kestrow/registry.ini");
}

void Registry::setFileName(const QString &path)
{
    fileOverride() = path;
}

QString Registry::value(const QString &key, const QString &name, const QString &defaultValue)
{
    return readFile().value(keyPath(key), valueName(name), defaultValue);
}

bool Registry::containsKey(const QString &key)
{
    // A key exists when it holds values or has keys below it.
    const QString path = keyPath(key);
    const QStringList sections = readFile().sections();
    return std::any_of(sections.begin(), sections.end(), [&](const QString &section) {
        return section.compare(path, Qt::CaseInsensitive) == 0 || isBelow(section, path);
    });
}

bool Registry::contains(const QString &key, const QString &name)
{
    return readFile().contains(keyPath(key), valueName(name));
}

QStringList Registry::valueNames(const QString &key)
{
    QStringList names = readFile().keys(keyPath(key));
    for (QString &name : names) {
        if (name == defaultValueName)
            name.clear();
    }
    return names;
}

QStringList Registry::subKeys(const QString &key)
{
    const QString path = keyPath(key);
    QStringList result;
    for (const QString &section : readFile().sections()) {
        if (!isBelow(section, path))
            continue;
        // With key "A" and section "A\B\C", mid gives "B\C" and the first level is "B". Sections
        // "A\B" and "A\b\C" yield one child, kept in the first spelling seen.
        const QString child = section.mid(path.size() + 1).section(QLatin1Char('\\'), 0, 0);
        if (!result.contains(child, Qt::CaseInsensitive))
            result.append(child);
    }
    return result;
}

void Registry::setValue(const QString &key, const QString &name, const QString &value)
{
    IniFile file = readFile();
    file.setValue(keyPath(key), valueName(name), value);
    writeFile(file);
}

void Registry::removeValue(const QString &key, const QString &name)
{
    IniFile file = readFile();
    const QString path = keyPath(key);
    // An absent value leaves the file unwritten.
    if (!file.contains(path, valueName(name)))
        return;
    file.removeKey(path, valueName(name));
    writeFile(file);
}

void Registry::removeKey(const QString &key)
{
    IniFile file = readFile();
    const QString path = keyPath(key);
    bool changed = false;
    // Matches the key itself and every key below it in one pass.
    for (const QString &section : file.sections()) {
        if (section.compare(path, Qt::CaseInsensitive) == 0 || isBelow(section, path)) {
            // A section written twice by hand is removed whole.
            while (file.containsSection(section))
                file.removeSection(section);
            changed = true;
        }
    }
    // The file is written only when a section was removed.
    if (changed)
        writeFile(file);
}
