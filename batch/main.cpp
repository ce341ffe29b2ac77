// torvik-batch FILE.edf [--step TEXT] [--steps N] [--method NAME]
//              [--csv OUT.csv] [--bmp OUT.bmp] [--exact] [--analysis]

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <csignal>
#include <iostream>
#include <new>

#include "batch/batch_tool.h"
#include "engine/errors.h"
#include "equations/file_names.h"

namespace {

// A standard stream closed at start would be taken by the next file opened, and the
// labels would land in it. /dev/null opened for reading keeps the place, and every write
// to it fails as a write to the closed stream would.
void HoldClosedStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  // Past a file size limit a write then fails with its reason instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    QCoreApplication app(argc, argv);  // also takes the locale from the system
    // From argv, not QCoreApplication::arguments(): a file name need not be UTF-8.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << torvik::equations::FileNameFromBytes(argv[i]);
    return torvik::batch::RunBatchTool(arguments, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << torvik::kOutOfMemoryMessage << '\n';
    return 1;
  }
}
