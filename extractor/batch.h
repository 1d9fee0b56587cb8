// Entry points of kadeext: the full-screen program and the batch extractions. Each batch
// extraction returns the exit code (0 success, 1 failure with a message on stderr, 2 wrong
// usage); `args` holds the words after the command word.
#pragma once

#include <string>
#include <vector>

namespace kade {

int BatchExtractDoor(const std::vector<std::string>& args);
int BatchExtractXarvo(const std::vector<std::string>& args);

// Without a command word: the full-screen extractor (TExtractorApp); returns the exit code.
int RunFullScreenExtractor();

}  // namespace kade
