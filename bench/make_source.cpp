// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes a deterministic test source: lines of short words, about 37 bytes a line.
// make_source LINES ENDING OUT [ENCODING]   where ENDING is crlf, lf or ';'-style single byte
// "semi"; with ENCODING (utf-8 or windows-1252) some of the words are Italian words with
// accents, written in that encoding: the two files then hold the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "uso: %s LINEE crlf|lf|semi FILE [utf-8|windows-1252]\n", argv[0]);
        return 1;
    }
    char *end = nullptr;
    const long lines = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || lines < 0) {
        std::fprintf(stderr, "%s: numero di linee non valido: %s\n", argv[0], argv[1]);
        return 1;
    }
    const char *ending = std::strcmp(argv[2], "crlf") == 0 ? "\r\n"
        : std::strcmp(argv[2], "lf") == 0                  ? "\n"
                                                           : ";";
    static const char *const ascii[]
        = { "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa",
              "lambda", "mu", "casa", "porta", "verde", "Alpha", "sole", "mare" };
    static const char *const utf8[] = { "alpha", "beta", "città", "delta", "perché", "zeta", "è",
        "theta", "così", "kappa", "però", "mu", "casa", "Più", "verde", "Alpha", "àncora", "mare" };
    static const char *const cp1252[]
        = { "alpha", "beta", "citt\xE0", "delta", "perch\xE9", "zeta", "\xE8", "theta", "cos\xEC",
              "kappa", "per\xF2", "mu", "casa", "Pi\xF9", "verde", "Alpha", "\xE0ncora", "mare" };
    const char *const *words = ascii;
    if (argc == 5) {
        if (std::strcmp(argv[4], "utf-8") == 0) {
            words = utf8;
        } else if (std::strcmp(argv[4], "windows-1252") == 0) {
            words = cp1252;
        } else {
            std::fprintf(stderr, "%s: codifica sconosciuta: %s\n", argv[0], argv[4]);
            return 1;
        }
    }
    constexpr std::size_t kWords = sizeof ascii / sizeof *ascii;
    FILE *out = std::fopen(argv[3], "wb");
    if (!out)
        return 2;
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::string line;
    for (long i = 0; i < lines; ++i) {
        line.clear();
        // Lines of at least 18 to 46 characters before the line end.
        // Counted in characters, so that both encodings hold the same text.
        std::size_t target = 18 + (state >> 33) % 29, characters = 0;
        while (characters < target) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            if (!line.empty()) {
                line += ' ';
                ++characters;
            }
            const char *word = words[(state >> 33) % kWords];
            line += word;
            for (const char *c = word; *c; ++c)
                characters += words == utf8 ? (static_cast<unsigned char>(*c) & 0xC0) != 0x80 : 1;
        }
        line += ending;
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 2;
}
