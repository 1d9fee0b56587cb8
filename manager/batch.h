// Entry points of kademgr: the full-screen program and the batch commands. Each returns
// the exit code (0 success, 1 failure with a message on stderr, 2 wrong usage, 3 an import
// done with input not stored as written: batch/batchjob.h). `args` holds the words after
// the command word.
#pragma once

#include <string>
#include <vector>

namespace kade {

int RunFullScreenManager(const char* argv0);
int BatchImport(const std::vector<std::string>& args);
int BatchList(const std::vector<std::string>& args);
int BatchStats(const std::vector<std::string>& args);
int BatchCheck(const std::vector<std::string>& args);

}  // namespace kade
