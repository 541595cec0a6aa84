#pragma once
// What the command line asks for, checked by the rules of the window's prompts.
#include "operations/operation_table.h"

#include <optional>
#include <string>
#include <vector>

namespace quendo::cli {

using quendo::Operation;

struct Options
{
    Operation operation = Operation::Unix;
    char terminator = 0;
    int length = 0;
    std::string find; // code-page bytes
    std::string replacement; // code-page bytes
    std::optional<std::string> output;
    bool truncate = false;
    bool quiet = false;
    std::vector<std::string> sources;
};

struct Parsed
{
    enum class Kind { Run, Help, Version, Refused };
    Kind kind = Kind::Refused;
    Options options;
    std::string message; // why it was refused
    bool usageError = false; // the message is followed by a pointer to the help
};

Parsed parseArguments(const std::vector<std::string> &args);

} // namespace quendo::cli
