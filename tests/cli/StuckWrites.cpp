// Loaded into chanfold-cli by the signal tests (LD_PRELOAD): every write to an
// output's temporary file never returns, as on a disk or network mount that hangs.
// Everything else is written as usual.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace
{
    bool isOutputTemporary (int fd)
    {
        if (fd <= 2)
            return false;

        char link[64];
        char target[PATH_MAX];
        std::snprintf (link, sizeof (link), "/proc/self/fd/%d", fd);
        const auto n = ::readlink (link, target, sizeof (target) - 1);

        if (n <= 0)
            return false;

        target[n] = 0;
        return std::strstr (target, ".cfdtmp-") != nullptr;
    }

    [[noreturn]] void hang()
    {
        for (;;)
            ::sleep (1000);
    }
}

extern "C" ssize_t write (int fd, const void* data, size_t bytes)
{
    using Write = ssize_t (*) (int, const void*, size_t);
    static const auto realWrite = reinterpret_cast<Write> (::dlsym (RTLD_NEXT, "write"));

    if (isOutputTemporary (fd))
        hang();

    return realWrite (fd, data, bytes);
}
