// Loaded into the program under test with LD_PRELOAD: a rename() onto a name that ends
// with $TORVIK_FAIL_RENAME fails with EIO, as a failing disk would at the last step of
// replacing a file. Every other rename goes through.

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int rename(const char* from, const char* to) {
  const char* suffix = std::getenv("TORVIK_FAIL_RENAME");
  if (suffix && *suffix && std::string_view(to).ends_with(suffix)) {
    errno = EIO;
    return -1;
  }
  using Rename = int (*)(const char*, const char*);
  static const auto next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  return next(from, to);
}
