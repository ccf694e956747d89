// acqhost's peak memory does not grow with the length of a task: a run of ten million samples keeps
// to what a run of ten thousand takes, and stays under 64 MiB.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>

extern char** environ;

namespace {

struct tRun {
  int exitCode = -1;
  long peakKiB = 0;
};

// `acqhost run pci ai` by DMA for `samples` scans of channel 0, its samples to /dev/null.
tRun runAnalogInput(const char* samples) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* const arguments[] = {const_cast<char*>("acqhost"),
                             const_cast<char*>("run"),
                             const_cast<char*>("pci"),
                             const_cast<char*>("ai"),
                             const_cast<char*>("--samples"),
                             const_cast<char*>(samples),
                             nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, ACQHOST_PATH, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  tRun run;
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKiB = usage.ru_maxrss;
  return run;
}

TEST(AcqhostMemory, ALongRunTakesNoMoreThanAShortOne) {
  const tRun shortRun = runAnalogInput("10000");
  const tRun longRun = runAnalogInput("10000000");
  ASSERT_EQ(shortRun.exitCode, 0);
  ASSERT_EQ(longRun.exitCode, 0);
  EXPECT_LT(longRun.peakKiB, 64 * 1024);
  // A reader that keeps up holds a few blocks at a time; the whole run's samples would be 39 MiB.
  EXPECT_LT(longRun.peakKiB - shortRun.peakKiB, 8 * 1024)
      << "peak " << shortRun.peakKiB << " KiB for 10,000 samples, " << longRun.peakKiB
      << " KiB for 10 million";
}

}  // namespace
