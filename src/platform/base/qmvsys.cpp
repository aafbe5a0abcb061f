/*
 * Encrypts passwords with a libsodium secret box. lock() and unlock() both call deriveKey, which
 * reads the installation key file (or, for lock only, creates it) and hashes the key text under
 * it. The stored text is a prefix followed by base64 of nonce, MAC and ciphertext. SecretKey and
 * wipe() zero key and password bytes once they are used. unlock() checks the stored text's shape
 * before touching the key file, and never makes a new key.
 */
#include "qmvsys.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "paths.h"
#include "registry.h"

namespace {

// unlock() rejects any stored text that does not begin with this prefix.
const QLatin1String storedPrefix("k1:");
const char keyContext[] = "kestrow qmvsys key v1";
constexpr int keyBytes = crypto_secretbox_KEYBYTES;
constexpr int nonceBytes = crypto_secretbox_NONCEBYTES;
constexpr int macBytes = crypto_secretbox_MACBYTES;

// Key bytes that are wiped when they go out of scope.
struct SecretKey {
    // Zeroed on construction, so a key that is never filled holds no leftover stack bytes; copying
    // is disabled so no unwiped copy can exist.
    unsigned char bytes[keyBytes];
    SecretKey() { sodium_memzero(bytes, sizeof bytes); }
    ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;
};

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
}

void startSodium()
{
    // sodium_init runs once per process, because the static is initialised only once; if it fails,
    // every later call throws.
    static const bool started = sodium_init() >= 0;
    if (!started)
        throw QmvsysError(QStringLiteral("无法初始化加密库。"));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Reads exactly keyBytes from the key file; tightens loose permissions.
void readKeyFile(const QString &path, SecretKey &key)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw QmvsysError(QStringLiteral("无法读取密钥文件“%1”：%2").arg(path, systemError()));
    }
    struct stat status;
    // Group or other permission bits are reset to 0600; the result of fchmod is ignored, and if
    // fstat fails nothing is tightened.
    if (::fstat(fd, &status) == 0 && (status.st_mode & 077) != 0)
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    unsigned char extra = 0;
    const ssize_t got = ::read(fd, key.bytes, sizeof key.bytes);
    // The file must hold exactly keyBytes (32 for a secret box): after a full read, a second read
    // must hit the end. A 33-byte file gives got 32 and more 1; a short file or a read error (-1)
    // also counts as damaged.
    const ssize_t more = got == keyBytes ? ::read(fd, &extra, 1) : 0;
    ::close(fd);
    if (got != keyBytes || more != 0)
        throw QmvsysError(QStringLiteral("密钥文件“%1”已损坏。").arg(path));
}

// Makes a new key file without ever leaving a partly written one; when another process made
// one first, that one wins and is read.
void createKeyFile(const QString &path, SecretKey &key)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw QmvsysError(QStringLiteral("无法创建文件夹“%1”。").arg(folder));

    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    // mkostemp replaces the XXXXXX and creates the file with mode 0600, so the key is never
    // readable by others.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        throw QmvsysError(QStringLiteral("无法创建密钥文件“%1”：%2").arg(path, systemError()));
    }
    randombytes_buf(key.bytes, sizeof key.bytes);
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
                         ::write(fd, key.bytes, sizeof key.bytes) == keyBytes && ::fsync(fd) == 0;
    ::close(fd);
    // Unlike rename, link fails with EEXIST rather than replacing an existing file, so a key that
    // another process placed first is never overwritten. The key file therefore appears whole or
    // not at all.
    const int linked = written ? ::link(temporary.constData(), QFile::encodeName(path).constData()) : -1;
    // Saved before unlink, which may change errno.
    const int linkError = errno;
    ::unlink(temporary.constData());
    if (linked == 0)
        return;
    // The losing process reads the winner's key, so both processes encrypt under the same key.
    if (written && linkError == EEXIST) {
        readKeyFile(path, key);
        return;
    }
    errno = linkError;
    throw QmvsysError(QStringLiteral("无法创建密钥文件“%1”：%2").arg(path, systemError()));
}

// The secret-box key: the installation key with the key text mixed in.
void deriveKey(const QString &keyText, bool create, SecretKey &key)
{
    startSodium();
    const QString path = qmvsysKeyFile();
    SecretKey fileKey;
    if (QFileInfo::exists(path))
        readKeyFile(path, fileKey);
    else if (create)
        createKeyFile(path, fileKey);
    else
        throw QmvsysError(QStringLiteral("密钥文件“%1”不存在，已保存的密码无法解开。").arg(path));

    // sizeof keyContext includes its terminating zero, which separates the context from the key
    // text. The file key is the BLAKE2b key, so a different key text gives a different box key.
    QByteArray message = QByteArray(keyContext, sizeof keyContext) + keyText.toUtf8();
    crypto_generichash(key.bytes, sizeof key.bytes,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size()), fileKey.bytes, sizeof fileKey.bytes);
    // The message contains the key text, so it is zeroed like other secrets.
    wipe(message);
}

} // namespace

QmvsysError::QmvsysError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString qmvsysKeyFile()
{
    return Paths::programFilesFile(QStringLiteral("nvsoft/qmvsys.key"));
}

QString qmvsysKey()
{
    const QString key = Registry::value(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\nvsoft\\qmvsys"), QStringLiteral("Key"));
    // Registry::value throws RegistryError when the registry file is corrupt; that propagates to
    // the caller.
    return key.isEmpty() ? QStringLiteral("wq") : key;
}

QString lock(const QString &text, const QString &key)
{
    SecretKey secret;
    deriveKey(key, true, secret);

    QByteArray plain = text.toUtf8();
    // Layout: nonce, then MAC, then ciphertext. An 8-byte password gives 24 + 16 + 8 = 48 bytes,
    // 64 base64 characters, and 67 stored characters with the prefix.
    QByteArray box(nonceBytes + macBytes + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    // A fresh random nonce for each call is why locking the same password twice gives different
    // texts.
    randombytes_buf(nonce, nonceBytes);
    crypto_secretbox_easy(nonce + nonceBytes,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          size_t(plain.size()), nonce, secret.bytes);
    wipe(plain);
    return storedPrefix + QString::fromLatin1(box.toBase64());
}

QString unlock(const QString &stored, const QString &key)
{
    // Empty means no password, so no key file is needed.
    if (stored.isEmpty())
        return {};
    const QString damaged = QStringLiteral("已保存的密码无法解开：内容已损坏或密钥不符。");
    if (!stored.startsWith(storedPrefix))
        throw QmvsysError(damaged);
    // Aborting on bad characters makes altered text fail here instead of being silently skipped.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(storedPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Even an empty password locks to exactly 40 bytes, so anything shorter cannot be a box.
    if (!decoded || decoded.decoded.size() < nonceBytes + macBytes)
        throw QmvsysError(damaged);
    const QByteArray &box = decoded.decoded;

    SecretKey secret;
    // create is false: a missing key file throws rather than making a new key that could never
    // open old boxes.
    deriveKey(key, false, secret);
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    QByteArray plain(box.size() - nonceBytes - macBytes, Qt::Uninitialized);
    // The MAC is checked before any output is written; a changed text and a wrong key both return
    // non-zero and get the same message.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   nonce + nonceBytes, size_t(box.size() - nonceBytes), nonce,
                                   secret.bytes) != 0) {
        throw QmvsysError(damaged);
    }
    const QString text = QString::fromUtf8(plain);
    wipe(plain);
    return text;
}
