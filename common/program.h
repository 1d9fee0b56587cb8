// The common main of both programs: --help and --version, the signal handlers, the run
// time around the chosen job, and the dispatch of the command word.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kade {

struct BatchCommand {
  const char* word;
  std::function<int(const std::vector<std::string>& args)> run;
  // The command's own help ("Usage: kademgr list [-v]" and what it does), for
  // `PROGRAM COMMAND --help`.
  const char* help = "";
};

// Without a command word runs `noCommand`; with one of `commands` runs it with the words
// after it; --help/-h prints the usage on stdout, --version "NAME VERSION"; anything else
// is wrong usage (the usage on stderr, exit code 2). After a command word, --help/-h prints
// that command's help on stdout (exit code 0) and -v/--verbose is taken off the words and
// turns Verbose() on. Returns the process's exit code.
int ProgramMain(int argc, char** argv, const char* name, const char* version, const char* usage,
                const std::function<int()>& noCommand, const std::vector<BatchCommand>& commands);

// Whether the command line asked for -v/--verbose: a batch command then prints its
// summaries and progress lines also when stderr is no terminal (cron).
bool Verbose();
void SetVerbose(bool on);

}  // namespace kade
