#pragma once
// Records ending in a chosen byte become lines: each occurrence of the terminator becomes
// CR LF; every other byte, CR and LF included, is copied.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendo {

// The terminator named by a typed entry (code-page bytes): the entry without its leading and
// trailing spaces (code 32 only) must be exactly one byte. Anything else gives nullopt.
std::optional<char> terminatorFromEntry(std::string_view entry);

class TerminatorToLineEndCore
{
public:
    explicit TerminatorToLineEndCore(char terminator)
        : m_terminator(terminator)
    {
    }

    void feed(std::string_view in, std::string &out);
    // Ends the source: nothing is owed.
    void finish(std::string &) { }
    std::int64_t steps() const { return m_steps; } // bytes read
    std::int64_t terminators() const { return m_terminators; } // terminators met
    // The last byte read; nullopt while nothing has been read.
    std::optional<char> lastChar() const { return m_last; }

private:
    char m_terminator;
    std::int64_t m_steps = 0;
    std::int64_t m_terminators = 0;
    std::optional<char> m_last;
};

} // namespace quendo
