/*
 * Wraps SQLite's default file layer in a layer of its own and registers it as the new default, so
 * each file SQLite opens afterwards goes through fileMethods. Every method forwards to the real
 * layer's file, which lives in the same allocation right after the wrapper's File. While the
 * shared diskFull flag is set, writes return SQLITE_FULL, and a main database whose -shm must grow
 * past its size on disk fails to map.
 */
#include "fulldisk.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <string>

#include <sqlite3.h>

namespace {

// Read by every wrapped file on each write and shm mapping; atomic so a flag set on the test's
// thread is seen by SQLite on any thread.
std::atomic<bool> diskFull{false};
// The layer that was default at install time; once set it also makes a second install return at
// once.
sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs wrapperVfs{};

// The wrapper's file: SQLite's own file of the real layer lies right behind it.
struct File {
    // Must stay the first member: SQLite hands each method a pointer to it, and real() casts that
    // pointer back to File.
    sqlite3_file base;
    sqlite3_file *real;
    const char *name; // of a main database file, for its -shm; null for the others
};

sqlite3_file *real(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file)->real;
}

int fileClose(sqlite3_file *file)
{
    return real(file)->pMethods->xClose(real(file));
}

int fileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

// Of the file methods only this one and fileShmMap read the flag; truncate, sync and the rest
// always reach the real layer.
int fileWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (diskFull)
        return SQLITE_FULL;
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return real(file)->pMethods->xTruncate(real(file), size);
}

int fileSync(sqlite3_file *file, int flags)
{
    return real(file)->pMethods->xSync(real(file), flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int fileLock(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}

int fileUnlock(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}

int fileCheckReservedLock(sqlite3_file *file, int *out)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}

int fileControl(sqlite3_file *file, int op, void *arg)
{
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}

int fileSectorSize(sqlite3_file *file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int fileDeviceCharacteristics(sqlite3_file *file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

int fileShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **out)
{
    // SQLite's own layer grows the -shm by writing into each new page of it, which a full
    // disk refuses with ENOSPC.
    if (const char *name = reinterpret_cast<File *>(file)->name; diskFull && extend && name) {
        struct stat shm {};
        const std::string path = std::string(name) + "-shm";
        // The mapping needs (region + 1) * size bytes: with region 0 and size 32768, a -shm that
        // is missing or shorter than 32768 bytes fails, while regions the file on disk already
        // covers still map.
        if (::stat(path.c_str(), &shm) != 0 || shm.st_size < off_t(region + 1) * size) {
            errno = ENOSPC;
            return SQLITE_IOERR_SHMSIZE;
        }
    }
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, out);
}

int fileShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}

void fileShmBarrier(sqlite3_file *file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}

int fileShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

int fileFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    return real(file)->pMethods->xFetch(real(file), offset, amount, out);
}

int fileUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    return real(file)->pMethods->xUnfetch(real(file), offset, pointer);
}

// Version 3 tells SQLite the shm and fetch entries are present.
const sqlite3_io_methods fileMethods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *wrapper = reinterpret_cast<File *>(file);
    // szOsFile reserves sizeof(File) plus the real layer's size, so wrapper + 1 is the real
    // layer's space: on a 64-bit build with a real size of 100, SQLite allocates 124 bytes and the
    // real file starts at byte 24.
    wrapper->real = reinterpret_cast<sqlite3_file *>(wrapper + 1);
    // Cleared first so a real open that fails before setting its methods leaves them null for the
    // check below.
    wrapper->real->pMethods = nullptr;
    // Only a main database keeps its name, which fileShmMap needs to find the -shm beside it;
    // SQLite keeps that name valid until the file closes.
    wrapper->name = (flags & SQLITE_OPEN_MAIN_DB) ? name : nullptr;
    const int rc = realVfs->xOpen(realVfs, name, wrapper->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    wrapper->base.pMethods = wrapper->real->pMethods ? &fileMethods : nullptr;
    return rc;
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return realVfs->xDelete(realVfs, name, syncDir);
}

int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return realVfs->xAccess(realVfs, name, flags, out);
}

int vfsFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return realVfs->xFullPathname(realVfs, name, size, out);
}

void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return realVfs->xDlOpen(realVfs, name);
}

void vfsDlError(sqlite3_vfs *, int size, char *out)
{
    realVfs->xDlError(realVfs, size, out);
}

void (*vfsDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return realVfs->xDlSym(realVfs, handle, symbol);
}

void vfsDlClose(sqlite3_vfs *, void *handle)
{
    realVfs->xDlClose(realVfs, handle);
}

int vfsRandomness(sqlite3_vfs *, int size, char *out)
{
    return realVfs->xRandomness(realVfs, size, out);
}

int vfsSleep(sqlite3_vfs *, int microseconds)
{
    return realVfs->xSleep(realVfs, microseconds);
}

int vfsCurrentTime(sqlite3_vfs *, double *out)
{
    return realVfs->xCurrentTime(realVfs, out);
}

int vfsGetLastError(sqlite3_vfs *, int size, char *out)
{
    return realVfs->xGetLastError(realVfs, size, out);
}

int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return realVfs->xCurrentTimeInt64(realVfs, out);
}

} // namespace

void FullDisk::install()
{
    if (realVfs)
        return;
    realVfs = sqlite3_vfs_find(nullptr);
    // Version 2 leaves out the system call hooks, which stay null in the zero-initialised struct.
    wrapperVfs.iVersion = 2;
    wrapperVfs.szOsFile = int(sizeof(File)) + realVfs->szOsFile;
    wrapperVfs.mxPathname = realVfs->mxPathname;
    wrapperVfs.zName = "kestrow-full-disk";
    wrapperVfs.xOpen = vfsOpen;
    wrapperVfs.xDelete = vfsDelete;
    wrapperVfs.xAccess = vfsAccess;
    wrapperVfs.xFullPathname = vfsFullPathname;
    wrapperVfs.xDlOpen = vfsDlOpen;
    wrapperVfs.xDlError = vfsDlError;
    wrapperVfs.xDlSym = vfsDlSym;
    wrapperVfs.xDlClose = vfsDlClose;
    wrapperVfs.xRandomness = vfsRandomness;
    wrapperVfs.xSleep = vfsSleep;
    wrapperVfs.xCurrentTime = vfsCurrentTime;
    wrapperVfs.xGetLastError = vfsGetLastError;
    wrapperVfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // The 1 makes the wrapper the default, so an open that names no layer picks it up.
    sqlite3_vfs_register(&wrapperVfs, 1);
}

void FullDisk::setFull(bool full)
{
    diskFull = full;
}

bool FullDisk::isFull()
{
    return diskFull;
}
