#include <iostream>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/App.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Pictures, textures and frames are large blocks made and freed level after level: a fixed
  // threshold keeps them mapped on their own, so that freeing one hands its memory straight back
  // (glibc would otherwise raise the threshold after the first free and keep them in the heap).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  std::string error;
  auto options = app::ParseCommandLine({argv + 1, argv + argc}, error);
  if (!options) {
    std::cerr << "lumo: " << error << "\n" << app::Usage();
    return 2;
  }
  if (options->help) {
    std::cout << app::Usage();
    return 0;
  }
  // On the heap: in the browser, main's stack is gone while the game goes on.
  auto lumo = std::make_unique<app::App>(std::move(*options));
  return lumo->Run();
}
