// Entry points of kadeext: the batch extractions. Each returns the exit code (0 success,
// 1 failure with a message on stderr, 2 wrong usage); `args` holds the words after the
// command word.
#pragma once

#include <string>
#include <vector>

namespace kade {

int BatchExtractDoor(const std::vector<std::string>& args);
int BatchExtractXarvo(const std::vector<std::string>& args);

}  // namespace kade
