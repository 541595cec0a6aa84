// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the command line asks for, checked by the rules of the window's prompts.
#include "operations/operation_table.h"
#include "textfiles/encoding.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendo::cli {

using quendo::Operation;

// An option's text as typed (valid UTF-8), with the option as spelt, for messages.
struct TypedText
{
    std::string spelling;
    std::string text;
};

// The names that -e takes beside auto, in the order that the help lists them.
struct EncodingName
{
    std::string_view name;
    Encoding encoding;
};
inline constexpr std::array<EncodingName, 4> kEncodingNames = { {
    { "utf-8", Encoding::Utf8 },
    { "utf-16le", Encoding::Utf16Le },
    { "utf-16be", Encoding::Utf16Be },
    { "windows-1252", Encoding::Windows1252 },
} };

// The most sources worked on at once.
inline constexpr int kMaxJobs = 1024;

struct Options
{
    Operation operation = Operation::Unix;
    // Nullopt: each source's own, decided from its bytes as the window does.
    std::optional<Encoding> encoding;
    std::optional<TypedText> terminator, length, find, replacement;
    std::optional<std::string> output;
    bool truncate = false;
    bool quiet = false;
    int jobs = 0; // sources worked on at once; 0: one per processor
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

// The options that give an operation's inputs, in the order the inputs are asked.
struct InputOption
{
    Input input;
    char letter;
    std::string_view longName;
};
inline constexpr std::array<InputOption, 4> kInputOptions = { {
    { kTerminator, 't', "terminator" },
    { kLength, 'n', "length" },
    { kFind, 'f', "find" },
    { kReplacement, 'r', "replace" },
} };

enum class InputCheck {
    Taken,
    Refused, // by the rule of the window's prompt
    Unencodable, // a character that the code page cannot hold
};
// What the operation takes from the options: their texts as the window's prompts take them in
// encoding; message tells why not.
InputCheck inputsFor(
    const Options &options, Encoding encoding, OperationInputs &inputs, std::string &message);

} // namespace quendo::cli
