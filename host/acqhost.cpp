// acqhost: the least user-mode side that runs the module. It loads the module, asks it what the
// user asked for and unloads it again.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include <set>
#include <string>

#include "platform/kosva/moduleServices.h"
#include "platform/obmod/tClass.h"
#include "source/package/windows/moduleEntry.h"

namespace {

std::set<std::string> registeredNames() {
  std::set<std::string> names;
  nOBMOD100::tClassImplementation::forEach(
      [&](const nOBMOD100::tClassImplementation& registration) { names.emplace(registration.getName()); });
  return names;
}

// Loads the module as the kernel's loader would, prints the classes it registered and unloads it.
int printClasses() {
  nKOSVA::tPlatformControl::initialize();
  const std::set<std::string> platformNames = registeredNames();
  std::u16string path = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\acqrtk";
  const tUnicodeString registryPath{static_cast<u16>(path.size() * 2), static_cast<u16>(path.size() * 2),
                                    path.data()};
  if (DllInitialize(&registryPath) != 0) {
    std::fprintf(stderr, "acqhost: the module did not load\n");
    return 1;
  }
  nOBMOD100::tClassImplementation::forEach([&](const nOBMOD100::tClassImplementation& registration) {
    const std::string name(registration.getName());
    if (platformNames.count(name) == 0) std::printf("%s\n", name.c_str());
  });
  DllUnload();
  return 0;
}

int run(int argc, char** argv) {
  CLI::App app{"acqhost: drives the acqrtk module"};
  app.require_subcommand(1);
  CLI::App* classes = app.add_subcommand("classes", "print the module's registered class names, one a line");
  CLI11_PARSE(app, argc, argv);

  if (classes->parsed()) return printClasses();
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
