// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// UTF-16 read through the UTF-8 cores: any bytes decoded in any pieces give one form, which
// written back in any pieces gives the same bytes, each record's end in its place; fixed-length
// lines of the form never split a pair or an unpaired surrogate, and come back to the text, CR and
// LF made spaces. Each block path that the processor runs gives the plain loops' bytes. Pieces
// cut after an ASCII unit, as the chunks of a large source are cut, decoded each by a decoder of
// its own give the same form; the odd byte's value is asked for where the form holds it only.
#include "fuzz_support.h"
#include "operations/fixed_length.h"
#include "textfiles/utf16.h"

using namespace quendo;
using namespace quendo::fuzz;

namespace {

// The characters of the form: valid sequences, unpaired surrogates, and any other byte alone.
std::vector<std::string_view> formCharacters(std::string_view form)
{
    std::vector<std::string_view> characters;
    const auto *p = reinterpret_cast<const unsigned char *>(form.data());
    const auto *const end = p + form.size();
    while (p != end) {
        const std::size_t n = *p < 0x80 ? 1 : std::max<std::size_t>(1, utf16FormLength(p, end));
        characters.emplace_back(reinterpret_cast<const char *>(p), n);
        p += n;
    }
    return characters;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool little = (data[0] & 1) != 0;
    const int n = 2 + data[0] / 2 % 9;
    PartSizes sizes(data[1]);
    const std::string_view input(reinterpret_cast<const char *>(data) + 2, size - 2);

    const std::string form = decodeUtf16(input, little);
    const std::string plainForm = decodeUtf16(input, little, Utf16Path::Plain);
    expectEqual("decoded by the plain loop", plainForm, form);
    // The input read as a form too, bytes that no character gives among its characters.
    const std::string plainUnits = encodeUtf16(input, little, Utf16Path::Plain);
    for (const Utf16Path path : { Utf16Path::Ssse3, Utf16Path::Avx2 }) {
        if (!utf16PathRuns(path))
            continue;
        expectEqual("decoded by a block path", plainForm, decodeUtf16(input, little, path));
        expectEqual("encoded by a block path", plainUnits, encodeUtf16(input, little, path));
    }
    expect(utf16FormCharacterCount(form) == formCharacters(form).size(),
        "the form's characters miscounted");
    expect(utf16FormCharacterCount(input) == formCharacters(input).size(),
        "the characters of bytes read as a form miscounted");
    Utf16Decoder decoder(little);
    std::string parts;
    forEachPart(input, sizes, [&](std::string_view part) {
        std::string room(Utf16Decoder::room(part.size()), '\0');
        room.resize(std::size_t(decoder.decode(part, room.data()) - room.data()));
        parts += room;
    });
    std::string last(8, '\0');
    last.resize(std::size_t(decoder.finish(last.data()) - last.data()));
    parts += last;
    expectEqual("decoded in pieces", form, parts);
    expect(decoder.oddByte().has_value() == (input.size() % 2 != 0), "the odd byte is not kept");

    // Cut after ASCII units that the fuzzer's byte picks, each piece decoded afresh, the last one
    // finished.
    std::string cutForm;
    std::size_t from = 0;
    for (std::size_t at = 0; at + 2 <= input.size(); at += 2) {
        const auto a = static_cast<unsigned char>(input[at]),
                   b = static_cast<unsigned char>(input[at + 1]);
        const unsigned unit = little ? unsigned(b) << 8 | a : unsigned(a) << 8 | b;
        if (unit >= 0x80 || (at / 2 + data[1]) % 3 != 0)
            continue;
        cutForm += decodeUtf16(input.substr(from, at + 2 - from), little);
        from = at + 2;
    }
    cutForm += decodeUtf16(input.substr(from), little);
    expectEqual("decoded in pieces cut after ASCII units", form, cutForm);

    Utf16Encoder encoder(little);
    std::string back;
    forEachPart(
        form, sizes, [&](std::string_view part) { encoder.encode(part, back, decoder.oddByte()); });
    expect(!encoder.waiting(), "a whole form leaves a character waiting");
    encoder.finish(back);
    expectEqual("the form written back", input, back);

    // Where the ends of records fall in what is written back: at the length of the text
    // before them, written back alone.
    std::vector<std::size_t> marks, placed;
    for (std::size_t at = form.find("\r\n"); at != std::string::npos && marks.size() < 16;
         at = form.find("\r\n", at + 2))
        marks.push_back(at + 2);
    Utf16Encoder marking(little);
    std::string marked;
    marking.encode(form, marked, decoder.oddByte(), marks, placed);
    expectEqual("written back with marks", input, marked);
    std::size_t asked = 0;
    Utf16Encoder lazy(little);
    std::string lazyBack(lazy.room(form.size()), '\0');
    std::vector<std::size_t> lazyPlaced;
    const Utf16Encoder::OddByteOf odd = [&] {
        ++asked;
        return decoder.oddByte();
    };
    lazyBack.resize(
        std::size_t(lazy.encode(form, lazyBack.data(), odd, marks, lazyPlaced) - lazyBack.data()));
    expectEqual("written back, the odd byte asked for", input, lazyBack);
    expect(lazyPlaced == placed, "a record's end placed elsewhere with the odd byte asked for");
    expect(asked == std::size_t(std::count(form.begin(), form.end(), static_cast<char>(kOddByte))),
        "the odd byte's value asked for where the form does not hold it");
    for (std::size_t k = 0; k < marks.size(); ++k)
        expect(placed[k] == encodeUtf16(std::string_view(form).substr(0, marks[k]), little).size(),
            "a record's end placed elsewhere than its text ends");

    FixedLengthCore core(n, little ? Encoding::Utf16Le : Encoding::Utf16Be);
    std::string out;
    forEachPart(form, sizes, [&](std::string_view part) { core.feed(part, out); });
    core.finish(out);
    std::string spaced = form;
    for (char &c : spaced)
        if (c == '\r' || c == '\n')
            c = ' ';
    expect(std::string_view(out).substr(0, 2) == "\r\n", "output does not start with CR LF");
    std::string joined;
    std::size_t characters = 0;
    for (std::string_view rest = std::string_view(out).substr(2); !rest.empty();) {
        const std::size_t sep = rest.find("\r\n");
        const std::string_view group = rest.substr(0, sep);
        const std::size_t count = formCharacters(group).size();
        characters += count;
        if (sep != std::string_view::npos)
            expect(count == std::size_t(n - 1), "a group before the last is not n-1 characters");
        joined += group;
        rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 2);
    }
    expectEqual("groups joined", spaced, joined);
    expect(characters == formCharacters(spaced).size(), "a group splits a character");
    return 0;
}
