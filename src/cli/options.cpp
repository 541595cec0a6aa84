#include "cli/options.h"

#include "cli/messages.h"
#include "operations/fixed_length.h"
#include "operations/terminator_to_line_end.h"
#include "textfiles/codepage.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quendo::cli {
namespace {

enum class Key {
    Terminator,
    Length,
    Find,
    Replace,
    Encoding,
    Output,
    Truncate,
    Quiet,
    Help,
    Version
};

struct OptionInfo
{
    Key key;
    char shortName; // 0 when there is none
    std::string_view longName;
    bool takesValue;
};

constexpr std::array<OptionInfo, 10> kOptions = { {
    { Key::Terminator, 't', "terminator", true },
    { Key::Length, 'n', "length", true },
    { Key::Find, 'f', "find", true },
    { Key::Replace, 'r', "replace", true },
    { Key::Encoding, 'e', "encoding", true },
    { Key::Output, 'o', "output", true },
    { Key::Truncate, 0, "truncate", false },
    { Key::Quiet, 'q', "quiet", false },
    { Key::Help, 0, "help", false },
    { Key::Version, 0, "version", false },
} };

const OptionInfo *byLongName(std::string_view name)
{
    for (const auto &o : kOptions)
        if (o.longName == name)
            return &o;
    return nullptr;
}

const OptionInfo *byShortName(char name)
{
    for (const auto &o : kOptions)
        if (o.shortName != 0 && o.shortName == name)
            return &o;
    return nullptr;
}

// The input of the operations that an option gives; kNoInput for the options of every
// operation.
Input inputOf(Key key)
{
    switch (key) {
    case Key::Terminator:
        return kTerminator;
    case Key::Length:
        return kLength;
    case Key::Find:
        return kFind;
    case Key::Replace:
        return kReplacement;
    default:
        return kNoInput;
    }
}

// The options that give an operation's inputs, in the order the inputs are asked.
constexpr std::array<std::pair<Input, std::string_view>, 4> kInputOptions = { {
    { kTerminator, "--terminator" },
    { kLength, "--length" },
    { kFind, "--find" },
    { kReplacement, "--replace" },
} };

Parsed refused(std::string message, bool usage)
{
    Parsed p;
    p.kind = Parsed::Kind::Refused;
    p.message = std::move(message);
    p.usageError = usage;
    return p;
}

// The typed text as bytes in encoding, as the window's prompts take it.
InputCheck bytesIn(
    Encoding encoding, const TypedText &typed, std::string &bytes, std::string &message)
{
    std::optional<std::u32string> text = decodeUtf8(typed.text);
    if (!text) {
        message = text::notUtf8(typed.spelling);
        return InputCheck::Refused;
    }
    if (encoding == Encoding::Utf8) {
        bytes = typed.text;
        return InputCheck::Taken;
    }
    Cp1252Encoding encoded = encodeCp1252(*text);
    if (encoded.unencodable) {
        message = text::unencodable(typed.spelling, typed.text, *encoded.unencodable);
        return InputCheck::Unencodable;
    }
    bytes = std::move(encoded.bytes);
    return InputCheck::Taken;
}

std::optional<Encoding> encodingNamed(std::string_view name)
{
    if (name == "utf-8" || name == "UTF-8")
        return Encoding::Utf8;
    if (name == "windows-1252" || name == "Windows-1252")
        return Encoding::Windows1252;
    return std::nullopt;
}

} // namespace

Parsed parseArguments(const std::vector<std::string> &args)
{
    struct Given
    {
        const OptionInfo *info;
        std::string spelling; // as typed, for messages
        std::string value;
    };
    std::vector<Given> given;
    std::vector<std::string> operands;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] == '-') {
            const std::size_t eq = arg.find('=');
            const std::string name = arg.substr(2, eq == std::string::npos ? eq : eq - 2);
            const OptionInfo *info = byLongName(name);
            const std::string spelling = "--" + name;
            if (!info)
                return refused(text::unknownOption(spelling), true);
            if (!info->takesValue && eq != std::string::npos)
                return refused(text::unexpectedValue(spelling), true);
            std::string value;
            if (info->takesValue) {
                if (eq != std::string::npos)
                    value = arg.substr(eq + 1);
                else if (i + 1 < args.size())
                    value = args[++i];
                else
                    return refused(text::missingValue(spelling), true);
            }
            given.push_back({ info, spelling, std::move(value) });
            continue;
        }
        // A cluster of short options; one that takes a value ends it.
        for (std::size_t j = 1; j < arg.size(); ++j) {
            const OptionInfo *info = byShortName(arg[j]);
            const std::string spelling = std::string("-") + arg[j];
            if (!info)
                return refused(text::unknownOption(spelling), true);
            std::string value;
            if (info->takesValue) {
                if (j + 1 < arg.size())
                    value = arg.substr(j + 1);
                else if (i + 1 < args.size())
                    value = args[++i];
                else
                    return refused(text::missingValue(spelling), true);
                given.push_back({ info, spelling, std::move(value) });
                break;
            }
            given.push_back({ info, spelling, {} });
        }
    }

    for (const Given &g : given) {
        if (g.info->key == Key::Help) {
            Parsed p;
            p.kind = Parsed::Kind::Help;
            return p;
        }
    }
    for (const Given &g : given) {
        if (g.info->key == Key::Version) {
            Parsed p;
            p.kind = Parsed::Kind::Version;
            return p;
        }
    }

    if (operands.empty())
        return refused(text::missingOperation(), true);
    const std::optional<Operation> op = operationFromCliName(operands.front());
    if (!op)
        return refused(text::unknownOperation(operands.front()), true);
    const std::string &opName = operands.front();

    const OperationRow &row = rowOf(*op);
    Parsed p;
    p.kind = Parsed::Kind::Run;
    Options &o = p.options;
    o.operation = *op;
    o.sources.assign(operands.begin() + 1, operands.end());
    const Given *terminator = nullptr, *length = nullptr, *find = nullptr, *replacement = nullptr;
    for (const Given &g : given) {
        if (const Input input = inputOf(g.info->key); input != kNoInput && !row.asks(input))
            return refused(text::optionNotFor(g.spelling, opName), true);
        switch (g.info->key) {
        case Key::Terminator:
            terminator = &g;
            break;
        case Key::Length:
            length = &g;
            break;
        case Key::Find:
            find = &g;
            break;
        case Key::Replace:
            replacement = &g;
            break;
        case Key::Encoding:
            if (g.value != "auto") {
                o.encoding = encodingNamed(g.value);
                if (!o.encoding)
                    return refused(text::unknownEncoding(g.value), true);
            }
            break;
        case Key::Output:
            o.output = g.value;
            break;
        case Key::Truncate:
            o.truncate = true;
            break;
        case Key::Quiet:
            o.quiet = true;
            break;
        case Key::Help:
        case Key::Version:
            break;
        }
    }
    for (const auto &[input, option] : kInputOptions) {
        const bool present = std::any_of(given.begin(), given.end(),
            [input = input](const Given &g) { return inputOf(g.info->key) == input; });
        if (row.asks(input) && !present)
            return refused(text::missingOption(opName, option), true);
    }
    if (o.sources.empty())
        return refused(text::missingSource(), true);
    if (o.output && o.sources.size() > 1)
        return refused(text::outputNeedsOneSource(), true);
    if (!o.output && std::find(o.sources.begin(), o.sources.end(), "-") != o.sources.end())
        return refused(text::stdinNeedsOutput(), true);

    auto typed = [](const Given *g) {
        return g ? std::optional<TypedText>(TypedText { g->spelling, g->value }) : std::nullopt;
    };
    o.terminator = typed(terminator);
    o.length = typed(length);
    o.find = typed(find);
    o.replacement = typed(replacement);
    // The texts are checked now, as far as that does not wait for a source's encoding: a text
    // that the code page cannot hold is refused only for the sources that are in it.
    std::string message;
    Inputs inputs;
    const InputCheck check
        = inputsFor(o, o.encoding.value_or(Encoding::Windows1252), inputs, message);
    if (check == InputCheck::Refused || (check == InputCheck::Unencodable && o.encoding))
        return refused(message, false);
    return p;
}

InputCheck inputsFor(
    const Options &options, Encoding encoding, Inputs &inputs, std::string &message)
{
    std::string bytes;
    InputCheck check = InputCheck::Taken;
    if (options.terminator) {
        if ((check = bytesIn(encoding, *options.terminator, bytes, message)) != InputCheck::Taken)
            return check;
        std::optional<std::string> t = terminatorFromEntry(bytes, encoding);
        if (!t) {
            message = text::kTerminatorRefused;
            return InputCheck::Refused;
        }
        inputs.terminator = std::move(*t);
    }
    if (options.length) {
        if ((check = bytesIn(encoding, *options.length, bytes, message)) != InputCheck::Taken)
            return check;
        std::optional<int> n = lineLengthFromReply(bytes);
        if (!n) {
            message = text::kLengthRefused;
            return InputCheck::Refused;
        }
        inputs.length = *n;
    }
    // A refused find text is reported before the replacement is looked at, as in the window.
    if (options.find
        && (check = bytesIn(encoding, *options.find, inputs.find, message)) != InputCheck::Taken)
        return check;
    if (options.replacement
        && (check = bytesIn(encoding, *options.replacement, inputs.replacement, message))
            != InputCheck::Taken)
        return check;
    return InputCheck::Taken;
}

} // namespace quendo::cli
