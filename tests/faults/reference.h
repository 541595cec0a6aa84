#pragma once
// The operations written the plain way, a whole source at once, to tell what a destination
// must hold. Results go to a sink, so that a large one can be checked against a file as it is
// made instead of being held a second time.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace quendo::faults {

class Sink
{
public:
    virtual ~Sink() = default;
    virtual void put(std::string_view bytes) = 0;
};

class Bytes final : public Sink
{
public:
    void put(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Compares what is put with a file's content, a piece at a time.
class MatchesFile final : public Sink
{
public:
    explicit MatchesFile(const std::string &path)
        : m_in(path, std::ios::binary)
    {
        m_exists = m_in.is_open();
    }
    void put(std::string_view bytes) override
    {
        while (!bytes.empty() && m_equal) {
            if (m_pos == m_len && !refill()) {
                m_equal = false;
                break;
            }
            const std::size_t n = std::min(bytes.size(), m_len - m_pos);
            if (bytes.substr(0, n) != std::string_view(m_buffer).substr(m_pos, n)) {
                for (std::size_t i = 0; bytes[i] == m_buffer[m_pos + i]; ++i)
                    ++m_offset;
                m_equal = false;
                break;
            }
            m_pos += n;
            m_offset += n;
            bytes.remove_prefix(n);
        }
    }
    // True when what was put is the file's whole content.
    bool matched() { return m_equal && m_pos == m_len && !refill(); }
    bool fileExists() const { return m_exists; }
    // Where the first difference is.
    std::uint64_t offset() const { return m_offset; }

private:
    bool refill()
    {
        m_buffer.resize(1 << 20);
        m_in.read(m_buffer.data(), std::streamsize(m_buffer.size()));
        m_len = std::size_t(m_in.gcount());
        m_pos = 0;
        return m_len > 0;
    }

    std::ifstream m_in;
    bool m_exists = false;
    std::string m_buffer;
    std::size_t m_pos = 0, m_len = 0;
    std::uint64_t m_offset = 0;
    bool m_equal = true;
};

// Each line as the line-wise operations read it: a line ends at CR, and an LF right after
// that CR belongs to the line end.
template<class Each> void forEachLine(std::string_view in, Each each)
{
    std::size_t p = 0;
    while (p < in.size()) {
        const std::size_t cr = in.find('\r', p);
        if (cr == std::string_view::npos) {
            each(in.substr(p));
            return;
        }
        each(in.substr(p, cr - p));
        p = cr + 1;
        if (p < in.size() && in[p] == '\n')
            ++p;
    }
}

inline void unixRef(std::string_view in, Sink &out)
{
    for (std::size_t p = 0;;) {
        const std::size_t lf = in.find('\n', p);
        out.put(in.substr(p, lf - p));
        if (lf == std::string_view::npos)
            break;
        out.put("\r\n");
        p = lf + 1;
    }
    out.put("\r\n");
}

inline void asciiRef(std::string_view in, char terminator, Sink &out)
{
    for (std::size_t p = 0;;) {
        const std::size_t t = in.find(terminator, p);
        out.put(in.substr(p, t - p));
        if (t == std::string_view::npos)
            break;
        out.put("\r\n");
        p = t + 1;
    }
    out.put("\r\n");
}

inline void fixlenRef(std::string_view in, int n, Sink &out)
{
    const std::size_t width = std::size_t(n - 1);
    out.put("\r\n");
    std::string group;
    for (std::size_t p = 0; p < in.size(); p += width) {
        if (p > 0)
            out.put("\r\n");
        group = in.substr(p, width);
        for (char &c : group)
            if (c == '\r' || c == '\n')
                c = ' ';
        out.put(group);
    }
    out.put("\r\n");
}

inline std::string replaceRecord(std::string_view line, std::string_view find, std::string_view by)
{
    std::string record;
    std::size_t p = 0;
    if (!find.empty()) {
        for (std::size_t hit; (hit = line.find(find, p)) != std::string_view::npos;
             p = hit + find.size())
            record.append(line.substr(p, hit - p)).append(by);
    }
    record.append(line.substr(p)).append("\r\n");
    return record;
}

inline std::string numberRecord(std::int64_t number, std::string_view line)
{
    return std::to_string(number) + ":\t" + std::string(line) + "\r\n\r\n";
}

// The records of the first count lines of in, each made by record(number, line).
template<class Record>
std::string firstRecords(std::string_view in, std::int64_t count, Record record)
{
    std::string records;
    std::int64_t number = 0;
    forEachLine(in, [&](std::string_view line) {
        if (number < count)
            records += record(++number, line);
    });
    return records;
}

inline void replaceRef(std::string_view in, std::string_view find, std::string_view by, Sink &out)
{
    forEachLine(in, [&](std::string_view line) { out.put(replaceRecord(line, find, by)); });
}

inline void numberRef(std::string_view in, Sink &out)
{
    std::int64_t number = 0;
    forEachLine(in, [&](std::string_view line) { out.put(numberRecord(++number, line)); });
}

// The lines in which replace finds an ASCII find text, ignoring case; an empty find text is
// found in every line that is not empty.
inline std::int64_t linesFound(std::string_view in, std::string_view find)
{
    const auto lower = [](std::string_view s) {
        std::string l(s);
        for (char &c : l)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return l;
    };
    const std::string needle = lower(find);
    std::int64_t found = 0;
    forEachLine(in, [&](std::string_view line) {
        if (find.empty() ? !line.empty() : lower(line).find(needle) != std::string::npos)
            ++found;
    });
    return found;
}

inline std::int64_t lineCount(std::string_view in)
{
    std::int64_t lines = 0;
    forEachLine(in, [&](std::string_view) { ++lines; });
    return lines;
}

} // namespace quendo::faults
