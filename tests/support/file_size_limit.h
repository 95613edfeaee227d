#pragma once
// Files may grow no larger than a given size while one of these lives: a
// full disk, as far as any write of this process can tell. Works for root
// too, where a read-only folder would not stop a write.

#include <signal.h>
#include <sys/resource.h>

namespace djv::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Past the limit a write fails with EFBIG instead of killing us.
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit old_ {};
    sighandler_t old_handler_ = nullptr;
};

}  // namespace djv::test
