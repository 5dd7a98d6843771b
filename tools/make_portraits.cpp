// Makes the portraits of the persons in INI\PEOPLE.CSV: GRAPHICS\People\pic<n>.png for row n,
// a head and shoulders drawn from the row's number and gender, the same on every run; and the
// picture the network lobby shows of the player at this machine (pic20000.png).
//   make_portraits [--data DIR]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/images.h"
#include "tools/data_folder_argument.h"

namespace {

// Draws one small picture per PEOPLE row and saves it as a PNG, with the row's position and gender
// as the only input. readGenders turns the section into a vector whose index is the picture
// number, portrait hashes that number into colours and face sizes and paints the pixels, and main
// saves each picture before it draws the next. No state is carried from one picture to another.
constexpr int kWidth = 64;
constexpr int kHeight = 80;

// The gender column of every row of the PEOPLE section, in row order.
bool readGenders(const std::string& file, std::vector<int>& genders)
{
    std::ifstream in(file);
    if (!in)
        return false;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        // A line starting with && ends the section before it, and only one starting with &&PEOPLE
        // opens the wanted one; more text may follow the name.
        if (line.rfind("&&", 0) == 0) {
            inSection = line.rfind("&&PEOPLE", 0) == 0;
            continue;
        }
        // Lines that do not start with a quote take no number, so a picture's number counts the
        // quoted rows from 0.
        if (!inSection || line.empty() || line[0] != '"')
            continue;
        std::istringstream fields(line);
        std::string field;
        // The third field is the gender; a row with fewer fields keeps 0 and still gets its entry,
        // which holds the later numbers in place.
        int column = 0, gender = 0;
        while (std::getline(fields, field, ',')) {
            if (column++ == 2)
                gender = std::atoi(field.c_str());
        }
        genders.push_back(gender);
    }
    return true;
}

uint32_t mix(uint32_t x)
{
    // Each step can be undone (a xor with a shifted copy, a product with an odd number), so
    // different inputs keep different results.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

uint32_t shade(uint32_t rgb, float f)
{
    // Clamped before the shift, so that a bright channel cannot spill into its neighbour: 0xF5
    // (245) times 1.05 is 257.25 and becomes 255.
    auto c = [&](int s) { return uint32_t(std::clamp(float((rgb >> s) & 0xFF) * f, 0.0f, 255.0f)) << s; };
    return 0xFF000000u | c(16) | c(8) | c(0);
}

bool inEllipse(float x, float y, float cx, float cy, float rx, float ry)
{
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

plat::Image portrait(int n, int gender)
{
    static const uint32_t skins[] = {0xF1C9A5, 0xE0AC82, 0xC68E63, 0x9C6B45, 0x6E4A2E, 0xF5D5BC};
    static const uint32_t hairs[] = {0x2B1D14, 0x4A3222, 0x7B5A3A, 0xB08A5A, 0x1A1A1A, 0x8C8C8C, 0xD9C9A0};
    static const uint32_t coats[] = {0x2F3B52, 0x3B2F2F, 0x2E4436, 0x4B4B52, 0x5A3D2B, 0x253040};
    const uint32_t h = mix(uint32_t(n) * 2654435761u + 17u);
    // Each feature reads the hash from another bit on, so that skin, hair and coat vary apart; the
    // face's half axes come out as 13 to 16 and 17 to 19.
    const uint32_t skin = skins[h % 6], hair = hairs[(h >> 4) % 7], coat = coats[(h >> 8) % 6];
    const float faceW = 13.0f + float((h >> 12) % 4), faceH = 17.0f + float((h >> 14) % 3);
    const bool longHair = gender == 1;
    const bool bald = !longHair && ((h >> 16) % 9) == 0;
    plat::Image image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(size_t(kWidth) * kHeight);
    const float cx = 32.0f, cy = 34.0f;
    // Painted back to front: a test that holds overwrites the colour below it, so the order
    // decides what covers what. With the face before the neck, the neck would be drawn over the
    // chin.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            uint32_t p = shade(0x5A6B80, 0.55f + 0.45f * float(kHeight - y) / kHeight);
            if (longHair && inEllipse(fx, fy, cx, cy + 6.0f, faceW + 6.0f, faceH + 12.0f) && fy > cy - 8.0f)
                p = shade(hair, 0.9f);
            if (inEllipse(fx, fy, cx, 88.0f, 30.0f, 26.0f))
                p = shade(coat, 1.0f - 0.25f * std::fabs(fx - cx) / 30.0f);
            if (inEllipse(fx, fy, cx, 66.0f, 6.0f, 8.0f) && fy > 60.0f)
                p = shade(0xE8E8E8, 1.0f);   // collar
            if (fx > cx - 5.5f && fx < cx + 5.5f && fy > cy + faceH - 6.0f && fy < 64.0f)
                p = shade(skin, 0.85f);   // neck
            if (inEllipse(fx, fy, cx, cy, faceW, faceH))
                p = shade(skin, 1.05f - 0.2f * std::fabs(fx - cx) / faceW);
            // For a half height of 17 the hairline lies at 34 - 7.65 = 26.35.
            if (!bald && inEllipse(fx, fy, cx, cy - 4.0f, faceW + 1.5f, faceH + 1.0f) && fy < cy - faceH * 0.45f)
                p = shade(hair, 1.0f);
            if (inEllipse(fx, fy, cx - 5.5f, cy - 1.0f, 1.6f, 1.3f) || inEllipse(fx, fy, cx + 5.5f, cy - 1.0f, 1.6f, 1.3f))
                p = 0xFF202020u;
            if (fy > cy + 8.5f && fy < cy + 9.8f && std::fabs(fx - cx) < 4.0f)
                p = shade(skin, 0.6f);   // mouth
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1)
                p = 0xFF1A2230u;
            image.pixels[size_t(y) * kWidth + size_t(x)] = p;
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    std::string data;
    if (const int status = readDataFolderArgument(argc, argv, "make_portraits", data); status >= 0)
        return status;
    std::vector<int> genders;
    if (!readGenders(data + "/INI/PEOPLE.CSV", genders)) {
        std::fprintf(stderr, "make_portraits: cannot read %s/INI/PEOPLE.CSV\n", data.c_str());
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::path(data) / "GRAPHICS" / "People";
    std::error_code ec;
    // The error code keeps a failure from throwing; a folder that is not there shows up when the
    // first picture cannot be saved.
    std::filesystem::create_directories(folder, ec);
    for (size_t n = 0; n < genders.size(); ++n) {
        const std::string file = (folder / ("pic" + std::to_string(n) + ".png")).string();
        if (!plat::savePngFile(portrait(int(n), genders[n]), file)) {
            std::fprintf(stderr, "make_portraits: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    // The player's own picture in the lobby: drawn as a person of its own number would be.
    constexpr int kPlayerPicture = 20000;
    const std::string own = (folder / ("pic" + std::to_string(kPlayerPicture) + ".png")).string();
    if (!plat::savePngFile(portrait(kPlayerPicture, 0), own)) {
        std::fprintf(stderr, "make_portraits: cannot write %s\n", own.c_str());
        return 1;
    }
    std::printf("make_portraits: %zu portraits written to %s\n", genders.size(), folder.string().c_str());
    return 0;
}
