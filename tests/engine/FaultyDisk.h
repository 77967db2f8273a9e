/*
 * Puts a thin layer between SQLite and the default VFS so that tests can switch disk errors on and
 * off at run time. The constructor copies the default VFS, replaces its open call and registers
 * the copy as the new default, so code that names no VFS goes through it. Each opened file carries
 * a pointer back to its disk, and its calls are forwarded to the real file stored right behind it.
 * The two flags are read at different moments: one at each write, the other at each open. The disk
 * must outlive the connections opened through it.
 */
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>

// A disk that fills up on demand, or that only lets files be read: an SQLite VFS over the
// default one, made the default while it lives, so that the store's own code meets the errors
// a full or read-only disk gives.
class FaultyDisk {
 public:
  FaultyDisk() {
    // Looked up before the copy is registered, since afterwards the same call would return this
    // disk.
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "lumo-faulty-disk";
    // SQLite allocates this many bytes for each file, so the size must cover our File and the real
    // one behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &FaultyDisk::Open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultyDisk() {
    sqlite3_vfs_unregister(&vfs_);
    // Registering the real VFS again with 1 makes it the default once more.
    sqlite3_vfs_register(real_, 1);
  }
  // SQLite keeps the address of vfs_, and open files point at this object, so it must not be
  // copied.
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  std::atomic<bool> full{false};      // every write fails as on a full disk
  // Read in Open alone: a file that is already open when the flag is set keeps its access.
  std::atomic<bool> readOnly{false};  // files open for reading only, as in a read-only folder

 private:
  struct File {
    // Must stay the first member, as SQLite's pointer to the base is cast to File.
    sqlite3_file base;
    FaultyDisk* disk;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real(); }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* disk = static_cast<FaultyDisk*>(vfs->pAppData);
    File* file = Of(f);
    std::memset(file, 0, sizeof(File));
    file->disk = disk;
    if (disk->readOnly && (flags & SQLITE_OPEN_READWRITE)) {
      if (flags & SQLITE_OPEN_MAIN_DB) {
        // CREATE goes together with READWRITE, so both are cleared before READONLY is set.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
      } else {
        return SQLITE_CANTOPEN;  // no journal, log or shared memory beside a read-only file
      }
    }
    // The real VFS gets its own pointer, not the copy, whose pAppData now holds the FaultyDisk.
    int rc = disk->real_->xOpen(disk->real_, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    // Set only after a successful open. On failure pMethods stays null from the memset, which
    // tells SQLite there is nothing to close.
    file->base.pMethods = Methods(file->real()->pMethods->iVersion);
    return SQLITE_OK;
  }

  static const sqlite3_io_methods* Methods(int version) {
    static sqlite3_io_methods methods = [] {
      sqlite3_io_methods m{};
      m.iVersion = 3;
      m.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
      m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xRead(Real(f), p, n, at);
      };
      m.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        // Refused before the real file is touched, so a failed write changes no byte, even one
        // inside the present size. The other calls still go through on a full disk.
        if (Of(f)->disk->full) return SQLITE_FULL;
        return Real(f)->pMethods->xWrite(Real(f), p, n, at);
      };
      m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); };
      m.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
      m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); };
      m.xLock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); };
      m.xUnlock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); };
      m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
      };
      m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
      };
      m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
      m.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
      m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** p) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, p);
      };
      m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
      };
      m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
      m.xShmUnmap = [](sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); };
      m.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
        return Real(f)->pMethods->xFetch(Real(f), at, n, p);
      };
      m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
        return Real(f)->pMethods->xUnfetch(Real(f), at, p);
      };
      return m;
    }();
    (void)version;
    return &methods;
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
};
