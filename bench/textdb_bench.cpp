// Throughput of the text-database reader over a generated unit-type table.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/textdb.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Column kinds of one unit-type row after the type number: s text, y byte, u 16-bit,
// f float, b flag, x hexadecimal word.
std::string rowKinds()
{
    // The literals join into one string of 132 kinds. The writer and the benchmark loop both walk
    // it, so a column changed here changes on both sides.
    std::string k = "sy" "u" "yyyyyyyy" "s" "uuuuuuuu" "uu" "uu" "ffffffffffff";
    k += std::string(9, 'u') + std::string(4, 'u') + std::string(4, 'f');
    k += std::string(52, 'b');
    k += "yy" "f" + std::string(10, 'y') + "u" "uu" "x" + std::string(6, 'y') + std::string(4, 'y');
    return k;
}

std::string makeUnitsText(size_t targetBytes)
{
    const std::string kinds = rowKinds();
    // The fixed seed gives the same table on each run, which keeps timings comparable.
    std::mt19937 gen(42);
    // The && line is the section header that the benchmark looks for before its first row.
    std::string text = "// generated unit types\r\n&&UNITS\t0, \r\n";
    char cell[64];
    // The size is tested before a row starts, so the last row is whole and the text may pass the
    // target by part of a row.
    for (int type = 1; text.size() < targetBytes; ++type) {
        text += std::to_string(type);
        for (char kind : kinds) {
            switch (kind) {
            case 's': std::snprintf(cell, sizeof(cell), ", Unit Type %d", type); break;
            case 'y': std::snprintf(cell, sizeof(cell), ", %u", unsigned(gen() % 256)); break;
            case 'u': std::snprintf(cell, sizeof(cell), ", %u", unsigned(gen() % 5000)); break;
            case 'f': std::snprintf(cell, sizeof(cell), ", %u.%02u", unsigned(gen() % 1000), unsigned(gen() % 100)); break;
            case 'b': std::snprintf(cell, sizeof(cell), ", %u", unsigned(gen() % 2)); break;
            case 'x': std::snprintf(cell, sizeof(cell), ", 0x%X", unsigned(gen())); break;
            }
            text += cell;
        }
        text += "\r\n";
    }
    return text;
}

void BM_ReadUnitsTable(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / "textdb_bench";
    fs::create_directories(folder / "INI");
    // The argument counts mebibytes: 8 becomes 8 << 20, or 8388608 bytes.
    const std::string text = makeUnitsText(size_t(state.range(0)) << 20);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is opened. Binary mode keeps the line ends as generated.
    std::ofstream(folder / "INI" / "UNITS.CSV", std::ios::binary) << text;
    plat::setGameFolder(folder);
    const std::string kinds = rowKinds();

    for (auto _ : state) {
        // A new reader on each pass means that opening the file is timed along with the parsing.
        TextDbReader r;
        if (failed(openTextDb(r, "UNITS", "INI\\", ".CSV"))) {
            state.SkipWithError("cannot open the generated file");
            break;
        }
        // The cursor goes to the header and then past its line, so that the first readInt meets a
        // type number.
        findKeyword(r, "&&", false, true, false);
        skipToNextLine(r, false);
        uint64_t sum = 0;
        while (!r.atEnd && !r.atSectionHeader) {
            sum += uint32_t(readInt(r));
            for (char kind : kinds) {
                switch (kind) {
                case 's': sum += readString(r, false).value_or("").size(); break;
                case 'y': sum += readByte(r); break;
                case 'u': case 'x': sum += readUnsigned(r); break;
                case 'f': sum += uint64_t(readFloat(r)); break;
                case 'b': sum += readBool(r); break;
                }
            }
            skipToNextLine(r, false);
        }
        // Each value read goes into the sum, and handing over the sum stops the optimiser from
        // dropping the reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    // This also runs after a failed open, since the loop is left by break.
    fs::remove_all(folder);
}
BENCHMARK(BM_ReadUnitsTable)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace
