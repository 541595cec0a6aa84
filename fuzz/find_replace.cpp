// Find and replace line by line: fed whole or in parts, the output must equal a plain
// left-to-right exact replacement, and detection a plain search of the case-folded line.
#include "operations/find_replace.h"
#include "fuzz_support.h"
#include "textfiles/codepage.h"

using namespace quendo;
using namespace quendo::fuzz;

namespace {

std::string referenceReplace(
    std::string_view line, std::string_view find, std::string_view replacement)
{
    if (find.empty())
        return std::string(line);
    std::string out;
    std::size_t at = 0;
    for (std::size_t hit; (hit = line.find(find, at)) != std::string_view::npos;
         at = hit + find.size()) {
        out.append(line.substr(at, hit - at));
        out.append(replacement);
    }
    out.append(line.substr(at));
    return out;
}

std::string folded(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = static_cast<char>(foldCaseCp1252(static_cast<unsigned char>(c)));
    return out;
}

bool referenceDetect(std::string_view line, std::string_view find)
{
    if (find.empty())
        return !line.empty();
    return folded(line).find(folded(find)) != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t findLen = data[0] % 9;
    const std::size_t replacementLen = data[1] % 9;
    PartSizes sizes(data[2]);
    std::string_view rest(reinterpret_cast<const char *>(data) + 3, size - 3);
    if (rest.size() < findLen + replacementLen)
        return 0;
    const std::string find(rest.substr(0, findLen));
    const std::string replacement(rest.substr(findLen, replacementLen));
    rest.remove_prefix(findLen + replacementLen);

    FindReplaceCore whole(find, replacement);
    FindReplaceCore parts(find, replacement);
    const std::vector<RefLine> lines = splitLines(rest);
    std::int64_t detectedLines = 0;
    for (const RefLine &line : lines) {
        std::string out;
        whole.feedLine(line.text, out);
        const bool detected = whole.endLine(out);

        std::string chunked;
        forEachPart(
            line.text, sizes, [&](std::string_view part) { parts.feedLine(part, chunked); });
        const bool chunkedDetected = parts.endLine(chunked);

        const auto showCase = [&] {
            printEscaped("find", find);
            printEscaped("replacement", replacement);
            printEscaped("line", line.text);
        };
        const std::string expected = referenceReplace(line.text, find, replacement);
        const std::size_t bound = line.text.size()
            + line.text.size() / std::max<std::size_t>(1, find.size()) * replacement.size();
        if (out.size() > bound || out != expected || chunked != out) {
            showCase();
            expect(out.size() <= bound, "output line longer than its bound");
            expectEqual("whole line against the plain replacement", expected, out);
            expectEqual("line fed in parts", out, chunked);
        }
        if (detected != referenceDetect(line.text, find) || chunkedDetected != detected) {
            showCase();
            expect(chunkedDetected == detected, "detection differs when fed in parts");
            fail("detection differs from the plain folded search");
        }
        detectedLines += detected;
    }
    expect(whole.matches() == detectedLines && parts.matches() == detectedLines,
        "matches() is not the lines detected");
    expect(whole.lines() == std::int64_t(lines.size()) && parts.lines() == whole.lines(),
        "lines() is not the lines ended");
    return 0;
}
