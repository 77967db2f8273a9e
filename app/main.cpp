#include <iostream>

#include "app/App.h"

int main(int argc, char** argv) {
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
  return app::App(std::move(*options)).Run();
}
