// acqhost: the least user-mode side that runs the module. It loads the module, asks it what the
// user asked for and unloads it again.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "platform/obmod/tClass.h"
#include "source/package/staticConstruction.h"

namespace {

int run(int argc, char** argv) {
  CLI::App app{"acqhost: drives the acqrtk module"};
  app.require_subcommand(1);
  CLI::App* classes = app.add_subcommand("classes", "print the module's registered class names, one a line");
  CLI11_PARSE(app, argc, argv);

  if (classes->parsed()) {
    nACQRT100::callStaticConstructors();
    nOBMOD100::tClassImplementation::forEach([](const nOBMOD100::tClassImplementation& registration) {
      std::printf("%.*s\n", static_cast<int>(registration.getName().size()), registration.getName().data());
    });
    nACQRT100::callStaticDestructors();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "acqhost: %s\n", failure.what());
    return 1;
  }
}
