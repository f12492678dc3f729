// Preloaded into the program by the kill tests (LD_PRELOAD) to kill it with SIGKILL at an exact
// point of a safe save, which a kill from outside at a random time seldom hits. Nothing happens
// unless QUORVEL_KILL_FILE names the saved file (its name without folder) and QUORVEL_KILL_POINT
// says where its QUORVEL_KILL_AT-th save (default 1) dies:
//   created        the temporary file exists and is empty
//   half-written   half of the first write into the temporary file is done
//   before-rename  the temporary file is complete, the old file still in place
//   after-rename   the new file is in place
// With QUORVEL_CHMOD_FAILS set, every chmod answers "Function not implemented" (ENOSYS), as a FAT
// file system mounted through FUSE does.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char temporaryTag[] = ".quorvel-save-";

const char* baseName(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool armedFor(const char* point)
{
    const char* wanted = getenv("QUORVEL_KILL_POINT");
    return getenv("QUORVEL_KILL_FILE") && wanted && strcmp(wanted, point) == 0;
}

// True when path is a temporary file of a save of the watched file.
bool isWatchedTemporary(const char* path)
{
    const char* file = getenv("QUORVEL_KILL_FILE");
    const char* name = baseName(path);
    const size_t n = strlen(file);
    return strncmp(name, file, n) == 0 && strncmp(name + n, temporaryTag, sizeof temporaryTag - 1) == 0;
}

// Counts the watched file's saves (one temporary file each); true at the one to kill.
bool isTheSaveToKill()
{
    static int saves = 0;
    const char* at = getenv("QUORVEL_KILL_AT");
    return ++saves == (at ? atoi(at) : 1);
}

void die()
{
    raise(SIGKILL);
}

int watchedDescriptor = -1;

int afterOpen(const char* path, int fd)
{
    if (fd >= 0 && (armedFor("created") || armedFor("half-written")) && isWatchedTemporary(path)) {
        if (isTheSaveToKill()) {
            if (armedFor("created")) {
                die();
            }
            watchedDescriptor = fd;
        }
    }
    return fd;
}

// The C library's own function of that name.
template <typename Function> Function* real(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

using WriteFunction = ssize_t(int, const void*, size_t);

using OpenFunction = int(const char*, int, ...);

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(arguments, unsigned)) : 0;
    va_end(arguments);
    return afterOpen(path, real<OpenFunction>("open")(path, flags, mode));
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(arguments, unsigned)) : 0;
    va_end(arguments);
    return afterOpen(path, real<OpenFunction>("open64")(path, flags, mode));
}

ssize_t write(int fd, const void* data, size_t size)
{
    static WriteFunction* const realWrite = real<WriteFunction>("write");
    if (fd == watchedDescriptor && size > 1) {
        realWrite(fd, data, size / 2);
        die();
    }
    return realWrite(fd, data, size);
}

int rename(const char* from, const char* to)
{
    const bool watched = getenv("QUORVEL_KILL_FILE") && strcmp(baseName(to), getenv("QUORVEL_KILL_FILE")) == 0 &&
                         isWatchedTemporary(from);
    if (watched && armedFor("before-rename") && isTheSaveToKill()) {
        die();
    }
    const int result = real<int(const char*, const char*)>("rename")(from, to);
    if (watched && armedFor("after-rename") && isTheSaveToKill()) {
        die();
    }
    return result;
}

// A page written over another is exchanged with its temporary file (then removed): the same points.
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    const bool watched = getenv("QUORVEL_KILL_FILE") && strcmp(baseName(to), getenv("QUORVEL_KILL_FILE")) == 0 &&
                         isWatchedTemporary(from);
    if (watched && armedFor("before-rename") && isTheSaveToKill()) {
        die();
    }
    const int result =
        real<int(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder, to, flags);
    if (watched && armedFor("after-rename") && isTheSaveToKill()) {
        die();
    }
    return result;
}

int fchmod(int fd, mode_t mode)
{
    if (getenv("QUORVEL_CHMOD_FAILS")) {
        errno = ENOSYS;
        return -1;
    }
    return real<int(int, mode_t)>("fchmod")(fd, mode);
}

int chmod(const char* path, mode_t mode)
{
    if (getenv("QUORVEL_CHMOD_FAILS")) {
        errno = ENOSYS;
        return -1;
    }
    return real<int(const char*, mode_t)>("chmod")(path, mode);
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags)
{
    if (getenv("QUORVEL_CHMOD_FAILS")) {
        errno = ENOSYS;
        return -1;
    }
    return real<int(int, const char*, mode_t, int)>("fchmodat")(dirfd, path, mode, flags);
}

} // extern "C"
