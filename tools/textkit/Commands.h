// The subcommands of the textkit tool. Each is described by a Command: its name, its help
// text and options, and the handler that does the work. main() parses the options, answers
// --help, and turns UsageError and Failure into messages and exit statuses.
#ifndef TEXTKIT_TOOLS_TEXTKIT_COMMANDS_H
#define TEXTKIT_TOOLS_TEXTKIT_COMMANDS_H

#include <string>
#include <vector>

#include "Cli.h"

namespace textkit::tool {

struct Command {
    const char* name;
    const char* summary;  // one line, for the tool's own usage
    std::string help;     // "Usage: textkit NAME ..." and the rest of the --help text
    std::vector<OptionSpec> options;
    int (*run)(const Args& args);
    // The exit status of a wrong command line: kExitUsage for textkit's own commands, and
    // kExitFailure for the codecs, which stand in for coreutils' base64, base32 and basenc
    // and exit as those do.
    int usageStatus = kExitUsage;
};

// The codecs: base64, base64url, base32, base32hex, base16 and basenc. AllCommands() in
// main.cpp gives them usageStatus kExitFailure.
std::vector<Command> BlockCommands();

// The text subcommands: hex, lower, split and kv.
std::vector<Command> TextCommands();

// The name of the Base64 kernel that this machine runs.
const char* Base64KernelName();

}  // namespace textkit::tool

#endif  // TEXTKIT_TOOLS_TEXTKIT_COMMANDS_H
