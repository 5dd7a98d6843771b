// The text-database reader: every value reader, the keyword search and the directives
// (conditions and includes) over any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/textdb.h"
#include "fuzz_support.h"

// Runs the text reader over the input in two stages: a search for "&&", then a rotation of nine
// reads that goes on from where the search stopped, or from the start of the text if it found
// nothing. Values read are dropped, since only the reading itself is exercised.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // Includes find these: one that includes itself, one that includes another twice.
        const std::string self = "\r\n#include Self.INI\r\n1, 2\r\n";
        const std::string fan = "\r\n#include Self.INI\r\n#include Self.INI\r\n";
        fuzz::writeFile("INI/Self.INI", reinterpret_cast<const uint8_t*>(self.data()), self.size());
        fuzz::writeFile("INI/Fan.INI", reinterpret_cast<const uint8_t*>(fan.data()), fan.size());
        return true;
    }();
    (void)ready;
    setIncludeSectionReader([](TextDbReader& included) {
        while (!included.atEnd) skipToNextLine(included, false);
    });
    TextDbReader reader;
    initTextTokenizer(reader, std::string_view(reinterpret_cast<const char*>(data), size));
    reader.folder = "INI\\";
    if (findKeyword(reader, "&&", false, true, false) == nullptr) {
        // A failed search may have used up the text, so the reader is set up afresh to give the
        // reads below their input.
        initTextTokenizer(reader, std::string_view(reinterpret_cast<const char*>(data), size));
        reader.folder = "INI\\";
    }
    // The step limit ends the loop even if the reads stop advancing before atEnd is set.
    for (int step = 0; !reader.atEnd && step < 100000; ++step) {
        switch (step % 9) {
        case 0: readBool(reader); break;
        case 1: readByte(reader); break;
        case 2: readInt(reader); break;
        case 3: readFloat(reader); break;
        case 4: readUnsigned(reader); break;
        case 5: readString(reader, true); break;
        case 6: readString(reader, false); break;
        case 7: skipValue(reader, step % 2 == 0); break;
        // The flag is true on every fourth visit: steps 8 and 44 pass true, 17, 26 and 35 false.
        default: skipToNextLine(reader, step % 4 == 0); break;
        }
    }
    setIncludeSectionReader(nullptr);
    return 0;
}
