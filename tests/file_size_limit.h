#pragma once
// A full disk inside the test process: the size a file may grow to is cut, and the signal that
// would end the process is ignored, so writes fail with EFBIG as they fail with ENOSPC.
#include <csignal>
#include <sys/resource.h>

struct FileSizeLimit {
  rlimit previous{};
  explicit FileSizeLimit(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit cut = previous;
    cut.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &cut);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
