// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/options.h"

#include "cli/messages.h"
#include "jobs/typed_input.h"
#include "operations/fixed_length.h"
#include "operations/terminator_to_line_end.h"
#include "textfiles/utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <getopt.h>
#include <string_view>

namespace quendo::cli {
namespace {

// A key is the short name where there is one; the long-only options count on from 256.
enum Key : int {
    kTerminatorKey = 't',
    kLengthKey = 'n',
    kFindKey = 'f',
    kReplaceKey = 'r',
    kEncodingKey = 'e',
    kOutputKey = 'o',
    kQuietKey = 'q',
    kJobsKey = 'j',
    kHelpKey = 'h',
    kVersionKey = 'V',
    // A value above any letter's, so it cannot meet a short name. parseArguments adds a letter to
    // getopt's short options only for keys below 256, which leaves this option with its long name
    // alone.
    kTruncateKey = 256,
};

// One row serves both the tables handed to getopt_long and the messages, so an option is declared
// once. longName goes to the C interface as it is and must end in a null.
struct OptionInfo
{
    Key key;
    const char *longName;
    bool takesValue;
};

// The letters and long names of the four input options stand again in kInputOptions and must agree
// with it: inputOf matches on the letter, and the message for a missing option takes its name from
// there.
constexpr std::array<OptionInfo, 11> kOptions = { {
    { kTerminatorKey, "terminator", true },
    { kLengthKey, "length", true },
    { kFindKey, "find", true },
    { kReplaceKey, "replace", true },
    { kEncodingKey, "encoding", true },
    { kOutputKey, "output", true },
    { kTruncateKey, "truncate", false },
    { kQuietKey, "quiet", false },
    { kJobsKey, "jobs", true },
    { kHelpKey, "help", false },
    { kVersionKey, "version", false },
} };

// Null for a key that is not in the table. The parsing loop dereferences the result unchecked only
// for options that getopt_long recognised, whose keys all come from kOptions.
const OptionInfo *byKey(int key)
{
    for (const auto &o : kOptions)
        if (o.key == key)
            return &o;
    return nullptr;
}

// The option as the user gave it, for messages: its long name for a long option however
// shortened, its letter for a short one.
std::string spellingOf(const OptionInfo &info, std::string_view typed)
{
    // "--len=5" is told as "--length", and both "-n5" and the n in "-qn5" as "-n".
    if (typed.starts_with("--"))
        return std::string("--") + info.longName;
    return { '-', char(info.key) };
}

// Why getopt_long refused an argument that begins with "--": unknown, ambiguous, or given a
// value that it does not take.
std::string longOptionRefused(std::string_view arg)
{
    const std::size_t eq = arg.find('=');
    // The name lies between the dashes and the equals sign: in "--jobs=4" eq is 6, so four
    // characters are taken from position 2. Without a value, npos takes the rest.
    const std::string name(arg.substr(2, eq == std::string_view::npos ? eq : eq - 2));
    std::vector<std::string> matching;
    for (const auto &o : kOptions) {
        // An exact name is the only candidate, whatever prefixes matched before it.
        if (o.longName == name) {
            matching = { std::string("--") + o.longName };
            break;
        }
        if (std::string_view(o.longName).starts_with(name))
            matching.push_back(std::string("--") + o.longName);
    }
    // "--t" begins both --terminator and --truncate, so it is ambiguous; "--quiet=1" has one match
    // and a value, so the value is what gets refused.
    if (matching.size() > 1)
        return text::ambiguousOption("--" + name, matching);
    if (matching.size() == 1 && eq != std::string_view::npos)
        return text::unexpectedValue(matching.front());
    return text::unknownOption("--" + name);
}

// A number of jobs: decimal digits only, 1 to kMaxJobs.
std::optional<int> jobCount(std::string_view typed)
{
    int n = 0;
    const char *end = typed.data() + typed.size();
    const auto [stop, error] = std::from_chars(typed.data(), end, n);
    // The test for an empty text comes first because front() needs a character. "007" gives 7;
    // "4x" stops before the end, a number too large for int sets the error, and 0 and 1025 fall
    // outside the range.
    if (typed.empty() || !std::isdigit(static_cast<unsigned char>(typed.front()))
        || error != std::errc() || stop != end || n < 1 || n > kMaxJobs)
        return std::nullopt;
    return n;
}

// The input of the operations that an option gives; kNoInput for the options of every
// operation.
Input inputOf(int key)
{
    for (const InputOption &option : kInputOptions)
        if (option.letter == key)
            return option.input;
    return kNoInput;
}

// The options in the result are the default ones, however far the parsing had come; only the
// message and usageError tell the caller anything.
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
    // bytes is written only once the text has passed both checks; a refusal leaves it as it was
    // and fills message instead.
    std::optional<std::u32string> text = decodeUtf8(typed.text);
    if (!text) {
        message = text::notUtf8(typed.spelling);
        return InputCheck::Refused;
    }
    TypedBytes encoded = typedBytes(encoding, typed.text, *text);
    // Kept apart from Refused because the same text may fit another encoding: parseArguments lets
    // this answer pass when no encoding was named.
    if (encoded.unencodable) {
        message = text::unencodable(typed.spelling, typed.text, *encoded.unencodable);
        return InputCheck::Unencodable;
    }
    bytes = std::move(encoded.bytes);
    return InputCheck::Taken;
}

std::optional<Encoding> encodingNamed(std::string_view name)
{
    // In either case, as the encodings' names are written.
    const auto same = [](std::string_view a, std::string_view b) {
        // With both ends given, std::equal compares the lengths too, so "utf-16" does not pass for
        // "utf-16le".
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            // tolower is undefined for negative values other than EOF, which a plain char above
            // 0x7F may be; hence the casts.
            return std::tolower(static_cast<unsigned char>(x))
                == std::tolower(static_cast<unsigned char>(y));
        });
    };
    for (const EncodingName &named : kEncodingNames)
        if (same(named.name, name))
            return named.encoding;
    return std::nullopt;
}

} // namespace

// Works in stages: getopt_long splits the arguments into options and operands, then help and
// version are looked for, then the operation is named, and only then are the options judged
// against what it asks. The first thing wrong ends the parsing, so the order of the stages decides
// which message the user sees.
Parsed parseArguments(const std::vector<std::string> &args)
{
    struct Given
    {
        int key;
        std::string spelling; // as given, for messages
        std::string value;
    };
    std::vector<Given> given;
    std::vector<std::string> operands;

    // getopt_long works on a writable argv and keeps its state in globals.
    std::vector<std::string> storage { "quendo-cli" };
    // storage must be complete before argv takes pointers into it, since growing it would move the
    // strings.
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // '-': operands come back in their place, whatever POSIXLY_CORRECT says; ':' tells a
    // missing value from an unknown option.
    std::string shortOptions = "-:";
    std::vector<option> longOptions;
    for (const auto &o : kOptions) {
        if (o.key < 256) {
            shortOptions += char(o.key);
            if (o.takesValue)
                shortOptions += ':';
        }
        // With a null flag getopt_long returns the key itself, so the long and the short spelling
        // arrive as the same value.
        longOptions.push_back(
            { o.longName, o.takesValue ? required_argument : no_argument, nullptr, o.key });
    }
    // A row of zeros ends the table for getopt_long.
    longOptions.push_back({});
    // Silences getopt's own messages; the refusals are worded here.
    opterr = 0;
    optind = 0; // a whole new scan
    // The closing null pointer is in argv but not counted.
    const int argc = int(argv.size()) - 1;
    for (;;) {
        const int previous = optind;
        const int key
            = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (key == -1)
            break;
        // The argument in which this option began: optind moves on only at its end.
        const std::string_view typed = argv[std::size_t(std::max(previous, 1))];
        // The leading '-' in the short options makes getopt_long hand over each operand as the
        // value of an option with key 1.
        if (key == 1) {
            operands.emplace_back(optarg);
        } else if (key == '?') {
            return refused(typed.starts_with("--")
                    ? longOptionRefused(typed)
                    : text::unknownOption(std::string { '-', char(optopt) }),
                true);
        } else if (key == ':') {
            // optopt holds the key of the option that lacks its value, for a long option as well.
            const OptionInfo *info = byKey(optopt);
            return refused(
                text::missingValue(info ? spellingOf(*info, typed) : std::string(typed)), true);
        } else {
            given.push_back({ key, spellingOf(*byKey(key), typed), optarg ? optarg : "" });
        }
    }
    // What is left after "--" is an operand even when it begins with a dash.
    for (int i = optind; i < argc; ++i)
        operands.emplace_back(argv[std::size_t(i)]);

    // Help wins over version and over a missing operation, wherever it stands, but not over an
    // argument that the loop above refused.
    for (const Given &g : given) {
        if (g.key == kHelpKey) {
            Parsed p;
            p.kind = Parsed::Kind::Help;
            return p;
        }
    }
    for (const Given &g : given) {
        if (g.key == kVersionKey) {
            Parsed p;
            p.kind = Parsed::Kind::Version;
            return p;
        }
    }

    if (operands.empty())
        return refused(text::missingOperation(), true);
    // The first operand names the operation; those after it are the sources.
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
    // These point into given, which no longer grows. A repeated option overwrites the pointer, so
    // the last one counts.
    const Given *terminator = nullptr, *length = nullptr, *find = nullptr, *replacement = nullptr;
    for (const Given &g : given) {
        if (const Input input = inputOf(g.key); input != kNoInput && !row.asks(input))
            return refused(text::optionNotFor(g.spelling, opName), true);
        switch (g.key) {
        case kTerminatorKey:
            terminator = &g;
            break;
        case kLengthKey:
            length = &g;
            break;
        case kFindKey:
            find = &g;
            break;
        case kReplaceKey:
            replacement = &g;
            break;
        case kEncodingKey:
            // "auto" assigns nothing: with no other -e the encoding stays unset, and each source's
            // own is decided later.
            if (g.value != "auto") {
                o.encoding = encodingNamed(g.value);
                if (!o.encoding)
                    return refused(text::unknownEncoding(g.value), true);
            }
            break;
        case kOutputKey:
            // An output that is set is therefore never an empty path.
            if (g.value.empty())
                return refused(text::noDestination(), false);
            o.output = g.value;
            break;
        case kTruncateKey:
            // Taken with every operation; runJob looks at it only where the operation would
            // append.
            o.truncate = true;
            break;
        case kQuietKey:
            o.quiet = true;
            break;
        case kJobsKey: {
            const std::optional<int> n = jobCount(g.value);
            if (!n)
                return refused(text::jobsRefused(g.spelling, g.value), false);
            // A typed 0 was refused above, so 0 keeps its meaning of one job per processor.
            o.jobs = *n;
            break;
        }
        }
    }
    for (const InputOption &option : kInputOptions) {
        // Presence is judged by the option, not its value, so an empty text after -r counts as
        // given. The first input missing in the table's order is the one reported.
        const bool present = std::any_of(given.begin(), given.end(),
            [&option](const Given &g) { return inputOf(g.key) == option.input; });
        if (row.asks(option.input) && !present)
            return refused(text::missingOption(opName, "--" + std::string(option.longName)), true);
    }
    if (o.sources.empty())
        return refused(text::missingSource(), true);
    if (o.output && o.sources.size() > 1)
        return refused(text::outputNeedsOneSource(), true);
    // Standard input has no path from which to derive a destination. Together with the check
    // above, this means that "-" can only be the sole source of a call.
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
    // These inputs serve the check alone and are dropped; runJob calls inputsFor again for each
    // source, in that source's encoding.
    OperationInputs inputs;
    const InputCheck check
        = inputsFor(o, o.encoding.value_or(Encoding::Windows1252), inputs, message);
    if (check == InputCheck::Refused || (check == InputCheck::Unencodable && o.encoding))
        return refused(message, false);
    return p;
}

// Stops at the first text not taken, when inputs may already be partly filled, so they are usable
// only after Taken. Inputs whose option is absent are left untouched.
InputCheck inputsFor(
    const Options &options, Encoding encoding, OperationInputs &inputs, std::string &message)
{
    std::string bytes;
    InputCheck check = InputCheck::Taken;
    if (options.terminator) {
        if ((check = bytesIn(encoding, *options.terminator, bytes, message)) != InputCheck::Taken)
            return check;
        // The entry is read after its conversion, so the rule sees the bytes that the source's
        // encoding gives.
        std::optional<std::string> t = terminatorFromEntry(bytes, encoding);
        if (!t) {
            message
                = text::terminatorRefused(options.terminator->spelling, options.terminator->text);
            return InputCheck::Refused;
        }
        inputs.terminator = std::move(*t);
    }
    if (options.length) {
        if ((check = bytesIn(encoding, *options.length, bytes, message)) != InputCheck::Taken)
            return check;
        std::optional<int> n = lineLengthFromReply(bytes);
        if (!n) {
            message = text::lengthRefused(options.length->spelling, options.length->text);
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
