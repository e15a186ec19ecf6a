// textkit: the library's codecs and text operations on files and pipes.
//
//   textkit COMMAND [OPTIONS] [FILE]
//
// Every subcommand reads FILE, or standard input when FILE is absent or "-", and writes its
// result to standard output. Exit status: 0 on success, 1 when the work fails (unreadable
// input, text a strict decoder rejects, a failed write), 2 for a wrong command line (1 for
// the codec commands, as for the coreutils programs they stand in for); errors
// go to standard error as "textkit: ...", and a wrong command line or an input that cannot be
// opened writes nothing to standard output.

#include <textkit/core/Version.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Cli.h"
#include "Commands.h"

namespace textkit::tool {
namespace {

std::vector<Command> AllCommands() {
    std::vector<Command> all = BlockCommands();
    for (Command& c : all) c.usageStatus = kExitFailure;
    for (Command& c : TextCommands()) all.push_back(std::move(c));
    return all;
}

std::string ToolUsage(const std::vector<Command>& commands) {
    std::string s =
        "Usage: textkit COMMAND [OPTIONS] [FILE]\n"
        "       textkit --help | --version | --kernel\n"
        "Read FILE (standard input when FILE is absent or \"-\"), write the result to standard\n"
        "output.\n"
        "\n"
        "Commands:\n";
    for (const Command& c : commands) {
        std::string name = c.name;
        name.resize(11, ' ');
        s += "  " + name + c.summary + "\n";
    }
    s += "\n"
         "  --help      show this help (\"textkit help COMMAND\" or \"textkit COMMAND --help\"\n"
         "              for a command's own)\n"
         "  --version   show the version\n"
         "  --kernel    show which SIMD kernel the Base64 codec runs on this machine\n"
         "\n"
         "Exit status: 0 success, 1 failure (unreadable input, rejected text, write error),\n"
         "2 wrong command line; the codec commands exit 1 for a wrong command line too, as\n"
         "coreutils' base64, base32 and basenc do.\n";
    return s;
}

void PrintError(const std::string& what) { std::fprintf(stderr, "textkit: %s\n", what.c_str()); }

const Command* FindCommand(const std::vector<Command>& commands, const std::string& name) {
    for (const Command& c : commands) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

// The top-level options take no operands.
void NoMoreArguments(const std::vector<std::string>& args, std::size_t used) {
    if (args.size() > used) {
        throw UsageError{args[used][0] == '-' && args[used].size() > 1
                             ? "unrecognized option '" + args[used] + "'"
                             : "extra operand '" + args[used] + "'"};
    }
}

std::string VersionText() { return std::string("textkit ") + TEXTKIT_VERSION_STRING + "\n"; }

int Run(const std::vector<Command>& commands, const std::vector<std::string>& args,
        const Command** command) {
    if (args.empty()) throw UsageError{"missing command"};
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        NoMoreArguments(args, 1);
        Output::Write(ToolUsage(commands));
        return kExitOk;
    }
    if (first == "help") {
        // "textkit help COMMAND" is "textkit COMMAND --help".
        if (args.size() == 1) {
            Output::Write(ToolUsage(commands));
            return kExitOk;
        }
        const Command* c = FindCommand(commands, args[1]);
        if (c == nullptr) throw UsageError{"unknown command '" + args[1] + "'"};
        NoMoreArguments(args, 2);
        Output::Write(c->help);
        return kExitOk;
    }
    if (first == "--version") {
        NoMoreArguments(args, 1);
        Output::Write(VersionText());
        return kExitOk;
    }
    if (first == "--kernel") {
        NoMoreArguments(args, 1);
        Output::Write(std::string(Base64KernelName()) + "\n");
        return kExitOk;
    }
    *command = FindCommand(commands, first);
    if (*command == nullptr) {
        throw UsageError{first[0] == '-' ? "unrecognized option '" + first + "'"
                                         : "unknown command '" + first + "'"};
    }
    const Args parsed =
        ParseArgs(std::vector<std::string>(args.begin() + 1, args.end()), (*command)->options);
    // As with other tools, --help and --version answer whatever else is given.
    if (parsed.Has("help")) {
        Output::Write((*command)->help);
        return kExitOk;
    }
    if (parsed.Has("version")) {
        Output::Write(VersionText());
        return kExitOk;
    }
    return (*command)->run(parsed);
}

int Main(int argc, char** argv) {
    WidenStandardPipes();
    KeepFreedBlocks();
    const std::vector<Command> commands = AllCommands();
    const Command* command = nullptr;
    try {
        const int status = Run(commands, std::vector<std::string>(argv + 1, argv + argc), &command);
        Output::Flush();
        return status;
    } catch (const UsageError& e) {
        PrintError(e.what);
        std::fprintf(stderr, "Try 'textkit %s--help' for more information.\n",
                     command != nullptr ? (std::string(command->name) + " ").c_str() : "");
        return command != nullptr ? command->usageStatus : kExitUsage;
    } catch (const Failure& e) {
        PrintError(e.what);
        return kExitFailure;
    }
}

}  // namespace
}  // namespace textkit::tool

int main(int argc, char** argv) {
    try {
        return textkit::tool::Main(argc, argv);
    } catch (const std::exception& e) {
        // Out of memory, or a failure no subcommand expects.
        std::fprintf(stderr, "textkit: %s\n", e.what());
        return textkit::tool::kExitFailure;
    }
}
