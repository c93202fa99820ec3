// All fuzz targets share one program, so that the sanitizer build links it once. The program runs the target
// it is called by: build/test/fuzz/<target> is a link to it, or TARVEX_FUZZ_TARGET names the target.
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const FuzzTarget* s_target = nullptr;

const FuzzTarget* FindTarget(const char* name) {
  for (size_t i = 0; i < kFuzzTargetCount; ++i) {
    if (std::strcmp(kFuzzTargets[i].name, name) == 0) {
      return &kFuzzTargets[i];
    }
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const char* chosen = std::getenv("TARVEX_FUZZ_TARGET");
  if (chosen == nullptr && *argc > 0) {
    const char* path = (*argv)[0];
    const char* slash = std::strrchr(path, '/');
    chosen = slash != nullptr ? slash + 1 : path;
  }
  s_target = chosen != nullptr ? FindTarget(chosen) : nullptr;
  if (s_target == nullptr) {
    std::fprintf(stderr, "tarvex_fuzz: no fuzz target named '%s'; run it through a target's link or set "
                         "TARVEX_FUZZ_TARGET to one of:\n", chosen != nullptr ? chosen : "");
    for (size_t i = 0; i < kFuzzTargetCount; ++i) {
      std::fprintf(stderr, "  %s\n", kFuzzTargets[i].name);
    }
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return s_target->run(data, size);
}
