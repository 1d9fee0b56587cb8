// The parts of the door-folder check (door/check.h), one per kind of file; each adds its
// findings to `out` and changes nothing.
#pragma once

#include <string>
#include <string_view>

#include "door/check.h"
#include "door/config.h"

namespace kade::check {

// Adds a finding.
void Problem(CheckFindings& out, std::string_view file, std::string text, uint32_t line = 0);
void Note(CheckFindings& out, std::string_view file, std::string text, uint32_t line = 0);

// Reads the file `name` whole for reading only; "" or why it cannot be read.
std::string ReadForCheck(std::string_view name, std::string& bytes);

void CheckControlFile(const CheckTexts& texts, CheckFindings& out);
void CheckPaths(const ConfigRecord& config, CheckFindings& out);
void CheckMessageBase(const ConfigRecord& config, CheckFindings& out);

}  // namespace kade::check
