// Writes a deterministic test source: lines of short words, about 37 bytes a line.
// make_source LINES ENDING OUT   where ENDING is crlf, lf or ';'-style single byte "semi".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "uso: %s LINEE crlf|lf|semi FILE\n", argv[0]);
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
    static const char *const words[]
        = { "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa",
              "lambda", "mu", "casa", "porta", "verde", "Alpha", "sole", "mare" };
    FILE *out = std::fopen(argv[3], "wb");
    if (!out)
        return 2;
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::string line;
    for (long i = 0; i < lines; ++i) {
        line.clear();
        // Lines of at least 18 to 46 bytes before the line end.
        std::size_t target = 18 + (state >> 33) % 29;
        while (line.size() < target) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            if (!line.empty())
                line += ' ';
            line += words[(state >> 33) % (sizeof words / sizeof *words)];
        }
        line += ending;
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 2;
}
