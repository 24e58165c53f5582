#pragma once
// An exclusive lock that programs take in turn, on one machine or on
// several that share a network folder with POSIX record locks, around the
// few milliseconds in which they read and append files they share. It is a
// POSIX record lock on a file of its own: such a lock ends when its process
// closes any descriptor of the file, so only FileLock opens it, and one
// process never holds two FileLocks of one file (the first to go would end
// the other's lock). The system ends the lock of a process that dies. Its
// holder writes its name into the file (one line), so that a program that
// waited in vain can say who held it.

#include <cstdint>
#include <string>

namespace platform {

class FileLock {
public:
    // Opens path (created when missing, mode 0666 less the umask) and takes
    // the lock, waiting up to waitMs while another program holds it. The
    // wait is in real time whatever clock is installed: it waits for
    // another program's work, not for this one's.
    FileLock(const std::string& path, uint32_t waitMs);
    // Releases the lock and closes the file.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return held_; }
    // Why it is not held: the open's errno, ETIMEDOUT when the wait ran
    // out, ENOLCK when the file system keeps no locks.
    int Error() const { return error_; }
    // When the wait ran out, who held the lock as far as it can be told:
    // the name the last holder wrote into the file (LockHolderName; ""
    // none), and the process the system names as the holder (0 when it
    // cannot tell, as some network file systems). A name whose process is
    // not that one is a holder's before.
    const std::string& HolderName() const { return holderName_; }
    long HolderPid() const { return holderPid_; }

private:
    int fd_ = -1;
    bool held_ = false;
    int error_ = 0;
    std::string holderName_;
    long holderPid_ = 0;
};

// The name this program goes by among those that take such locks, for
// the records they leave: the host's name and the process id ("bench-2:4711").
std::string LockHolderName();

// For tests of a program that waits in vain: no FileLock waits longer than
// capMs (0: as long as asked). ResetServices() clears it.
void SetFileLockWaitCap(uint32_t capMs);

// For the test that shows what the lock guards: with skipped set, FileLock
// opens its file and reports the lock held without taking it, as a program
// without the lock would behave. ResetServices() clears it.
void SetFileLocksSkipped(bool skipped);

} // namespace platform
