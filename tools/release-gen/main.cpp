// tessaran-release-gen: writes a firmware release for tests and demos.
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "release_writer.h"

// Help and version go to stdout with status 0. Usage errors exit 2 and writing failures exit 1, as
// the help footer states.
int main(int argc, char** argv) {
  releasegen::ReleasePlan plan;
  std::string message;
  switch (releasegen::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), plan, message)) {
    case releasegen::ArgumentsResult::Help:
    case releasegen::ArgumentsResult::Version:
      std::fputs(message.c_str(), stdout);
      return 0;
    case releasegen::ArgumentsResult::Error:
      std::fprintf(stderr, "tessaran-release-gen: %s\nRun 'tessaran-release-gen --help' for the options.\n",
                   message.c_str());
      return 2;
    case releasegen::ArgumentsResult::Run:
      break;
  }
  if (releasegen::WriteRelease(plan, message) != 0) {
    std::fprintf(stderr, "tessaran-release-gen: %s\n", message.c_str());
    return 1;
  }
  // The count printed is the planned number of EMF files, which WriteRelease has written in full
  // when it returns 0.
  std::printf("wrote %d EMF file(s)%s in %s\n", plan.emfCount,
              plan.writeDat ? (" and " + plan.datName).c_str() : "", plan.outDir.c_str());
  return 0;
}
