/*
 * Binds each ini key of s_keys to one QString member through a pointer to member, so a single loop
 * reads or writes every setting. The constructor first gives every member its default, then load()
 * reads the section "judge"; save() writes under "Judge", and the capture program skips the keys
 * its flags exclude. A file that could not be read at load is reported once and then left
 * unwritten while it stays unreadable, so defaults never overwrite it.
 */
#include "programsettings.h"

#include <exception>
#include <stdexcept>

#include <QString>
#include <QStringLiteral>

#include "handlerguard.h"
#include "inifile.h"
#include "marketplace.h"
#include "paths.h"

namespace {

// Read under this name and written under the other; the file keeps one section, since
// section names match without regard to case.
const QString readSection = QStringLiteral("judge");
const QString writeSection = QStringLiteral("Judge");

// Matches on the key's text, so a key added to s_keys with no branch here defaults to "1".
QString defaultOf(const char *key)
{
    const QString k = QString::fromLatin1(key);
    if (k == QLatin1String("str_dcwl"))
        return QStringLiteral("申通09");
    if (k == QLatin1String("str_dcdp"))
        return ProgramSettings::defaultShopName();
    if (k == QLatin1String("str_updy"))
        return QStringLiteral("打印发货单之后");
    if (k == QLatin1String("str_mykd"))
        return QStringLiteral("申通批量打印");
    if (k == QLatin1String("str_myfhd"))
        return QStringLiteral("A4简明多单据批量打印");
    if (k == QLatin1String("str_exepath"))
        return QString();
    if (k == QLatin1String("strhttpt"))
        return Marketplace::taobaoHome();
    return QStringLiteral("1"); // str_jc, str_cjys, cbdpxz, str_dylx
}

} // namespace

// The two flags count only for Program::Capture; the main program reads and writes every key.
struct ProgramSettings::Key {
    const char *name;
    QString ProgramSettings::*field;
    bool readByCapture;
    bool writtenByCapture;
};

// With these flags the capture program writes neither str_exepath nor strhttpt, and keeps strhttpt
// at its default because it never reads it.
const ProgramSettings::Key ProgramSettings::s_keys[] = {
    {"str_dcwl", &ProgramSettings::m_defaultCourier, true, true},
    {"str_dcdp", &ProgramSettings::m_shopName, true, true},
    {"str_updy", &ProgramSettings::m_markPrintedAfter, true, true},
    {"str_jc", &ProgramSettings::m_warnsOfOtherAddress, true, true},
    {"str_cjys", &ProgramSettings::m_stableCapture, true, true},
    {"cbdpxz", &ProgramSettings::m_senderByOrderShop, true, true},
    {"str_mykd", &ProgramSettings::m_defaultWaybillStyle, true, true},
    {"str_myfhd", &ProgramSettings::m_defaultNoteStyle, true, true},
    {"str_dylx", &ProgramSettings::m_noteAfterWaybill, true, true},
    {"str_exepath", &ProgramSettings::m_mainProgramFolder, true, false},
    {"strhttpt", &ProgramSettings::m_browserStartPage, false, false},
};

QString ProgramSettings::defaultShopName()
{
    return QStringLiteral("我的店铺");
}

ProgramSettings::ProgramSettings(Program program, const QString &filePath)
    : m_program(program), m_filePath(filePath)
{
    if (m_filePath.isEmpty()) {
        // An empty path picks the file of the given program.
        m_filePath = Paths::programFile(program == Program::Main ? QStringLiteral("kestrow.ini")
                                                                 : QStringLiteral("qmvcj.ini"));
    }
    // Keys the capture program does not read still hold their defaults.
    for (const Key &key : s_keys)
        this->*key.field = defaultOf(key.name);
    load();
}

ProgramSettings::~ProgramSettings()
{
    // A destructor must not throw, so a failed save goes to reportFailure instead.
    try {
        save();
    } catch (...) {
        reportFailure(std::current_exception());
    }
}

void ProgramSettings::load()
{
    const IniFile file(m_filePath);
    // Cleared on each load, so a later load that does read the file lets saves write again.
    m_unreadFileReported = false;
    if (!file.textWasRead()) {
        // Once is enough: the saves of this run leave the file alone without a word.
        m_unreadFileReported = true;
        reportFailure(std::make_exception_ptr(std::runtime_error(
            QStringLiteral(
                "设置文件无法读取：%1\n%2\n本次运行使用默认设置，该文件保持原样，不会被改写。")
                .arg(m_filePath, file.errorString())
                .toStdString())));
    }
    for (const Key &key : s_keys) {
        if (m_program == Program::Capture && !key.readByCapture)
            continue;
        // defaultOf is the fallback for a key the file lacks.
        this->*key.field =
            file.value(readSection, QString::fromLatin1(key.name), defaultOf(key.name));
    }
}

void ProgramSettings::save()
{
    IniFile file(m_filePath);
    // Skips only when the file is unreadable now and was already reported at load; a file that was
    // readable at load but not now is still written to.
    if (!file.textWasRead() && m_unreadFileReported)
        return;
    for (const Key &key : s_keys) {
        if (m_program == Program::Capture && !key.writtenByCapture)
            continue;
        file.setValue(writeSection, QString::fromLatin1(key.name), this->*key.field);
    }
    QString error;
    if (!file.save(&error)) {
        // Thrown to the caller; the destructor turns it into a report.
        throw SettingsWriteError(
            QStringLiteral("设置文件无法保存：%1\n%2").arg(m_filePath, error).toStdString());
    }
}
