// Writes the bundled sounds: the interface cues SOUNDS/UI/001..031.WAV (16-bit mono) and the
// military cues SOUNDS/Military/001..127.WAV (8-bit mono), all 22050 Hz, synthesised from
// tones, noise and envelopes; and the two music pieces as WAV files for tools/make_sounds.sh
// to encode.
//   sound_generator [--data DIR] [--music DIR]   (or: sound_generator [DIR [MUSIC_DIR]])
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/data_folder_argument.h"
#include "tools/sound_synth.h"

using namespace synth;

namespace {

float semitones(float base, float steps) { return base * std::pow(2.0f, steps / 12.0f); }

// ---- interface cues ----

std::vector<float> uiCue(int n) {
    std::vector<float> out;
    Noise noise(0x5EED0000u + uint32_t(n));
    auto note = [&](float start, float freq, float length, Wave wave = Wave::Sine, float decay = 0.08f) {
        Tone t;
        t.start = start;
        t.length = length;
        t.wave = wave;
        t.f0 = t.f1 = freq;
        t.decay = decay;
        render(out, t, noise);
        // A soft octave above gives the chime its ring.
        t.f0 = t.f1 = freq * 2.0f;
        t.level = 0.25f;
        render(out, t, noise);
    };
    switch (n) {
    case 1:   // news filed: a rising two-note chime
        note(0.0f, 660.0f, 0.18f);
        note(0.10f, 880.0f, 0.30f, Wave::Sine, 0.12f);
        break;
    case 2:   // mail arrived: three quick notes
        note(0.0f, 784.0f, 0.10f, Wave::Triangle, 0.05f);
        note(0.08f, 988.0f, 0.10f, Wave::Triangle, 0.05f);
        note(0.16f, 1175.0f, 0.20f, Wave::Triangle, 0.08f);
        break;
    case 5: {   // a toggle: a short click
        Tone t;
        t.length = 0.03f;
        t.wave = Wave::Square;
        t.f0 = t.f1 = 1800.0f;
        t.toneLevel = 0.4f;
        t.noiseLevel = 0.6f;
        t.decay = 0.008f;
        t.attack = 0.001f;
        render(out, t, noise);
        break;
    }
    case 6:
    case 7: {   // popup opened (rising) and closed (falling)
        Tone t;
        t.length = 0.12f;
        t.wave = Wave::Triangle;
        t.f0 = n == 6 ? 400.0f : 900.0f;
        t.f1 = n == 6 ? 900.0f : 400.0f;
        t.decay = 0.06f;
        render(out, t, noise);
        break;
    }
    case 20:   // refused, or the turn ended: a low double buzz
        note(0.0f, 196.0f, 0.12f, Wave::Square, 0.05f);
        note(0.14f, 147.0f, 0.18f, Wave::Square, 0.07f);
        break;
    default: {
        // The other cues: short two-note figures on a pentatonic scale, each its own.
        static const float steps[] = {0, 2, 4, 7, 9, 12, 14, 16};
        const float base = semitones(440.0f, float((n * 5) % 12) - 5.0f);
        const Wave wave = n % 3 == 0 ? Wave::Triangle : Wave::Sine;
        const float a = steps[n % 8], b = steps[(n * 3 + 2) % 8];
        note(0.0f, semitones(base, a), 0.10f, wave, 0.05f);
        note(0.07f, semitones(base, b), 0.18f, wave, 0.07f);
        break;
    }
    }
    trimTail(out, 1.0f / 512.0f);
    return out;
}

// ---- military cues: eight families of sixteen, each number a variation ----

std::vector<float> militaryCue(int n) {
    std::vector<float> out;
    Noise noise(0xB00Bu * 65599u + uint32_t(n) * 2654435761u);
    const int family = (n - 1) / 16;
    const int v = (n - 1) % 16;
    const float vary = 0.8f + 0.4f * float(v) / 15.0f;   // 0.8 .. 1.2
    auto boom = [&](float start, float length, float pitch, float cutoff, float decay, float level = 1.0f) {
        Tone t;
        t.start = start;
        t.length = length;
        t.f0 = pitch;
        t.f1 = pitch * 0.5f;
        t.toneLevel = 0.8f;
        t.noiseLevel = 1.0f;
        t.noiseCutoff = cutoff;
        t.attack = 0.002f;
        t.decay = decay;
        t.level = level;
        render(out, t, noise);
    };
    auto crack = [&](float start, float length, float cutoff, float decay, float level = 1.0f) {
        Tone t;
        t.start = start;
        t.length = length;
        t.toneLevel = 0.0f;
        t.noiseLevel = 1.0f;
        t.noiseCutoff = cutoff;
        t.attack = 0.001f;
        t.decay = decay;
        t.level = level;
        render(out, t, noise);
    };
    switch (family) {
    case 0:   // small arms: a sharp crack
        crack(0.0f, 0.14f * vary, 0.7f, 0.025f * vary);
        boom(0.0f, 0.10f, 300.0f * vary, 0.3f, 0.02f, 0.5f);
        break;
    case 1:   // field guns: a crack on a low thump
        crack(0.0f, 0.10f, 0.5f, 0.02f, 0.7f);
        boom(0.0f, 0.45f * vary, 90.0f / vary, 0.08f, 0.12f * vary);
        break;
    case 2:   // explosions: a long low roar
        boom(0.0f, 0.8f * vary, 60.0f / vary, 0.04f, 0.22f * vary);
        crack(0.02f, 0.3f, 0.3f, 0.06f, 0.4f);
        break;
    case 3: {   // automatic fire: a burst of cracks
        const int shots = 3 + v % 4;
        const float gap = 0.06f + 0.01f * float(v % 3);
        for (int i = 0; i < shots; ++i) {
            crack(float(i) * gap, 0.07f, 0.65f, 0.015f, 1.0f - 0.05f * float(i));
            boom(float(i) * gap, 0.06f, 220.0f * vary, 0.3f, 0.015f, 0.4f);
        }
        break;
    }
    case 4: {   // rockets and missiles: a rising rush
        Tone t;
        t.length = 0.7f * vary;
        t.wave = Wave::Saw;
        t.f0 = 120.0f * vary;
        t.f1 = 420.0f * vary;
        t.toneLevel = 0.25f;
        t.noiseLevel = 1.0f;
        t.noiseCutoff = 0.25f;
        t.attack = 0.15f;
        t.decay = 0.35f;
        render(out, t, noise);
        break;
    }
    case 5:   // naval guns: a deep boom and its echo
        boom(0.0f, 0.6f, 55.0f / vary, 0.06f, 0.18f * vary);
        boom(0.28f * vary, 0.5f, 50.0f / vary, 0.04f, 0.15f, 0.35f);
        break;
    case 6: {   // aircraft: an engine passing
        Tone t;
        t.length = 0.9f * vary;
        t.wave = Wave::Saw;
        t.f0 = 140.0f * vary;
        t.f1 = 95.0f * vary;
        t.toneLevel = 0.5f;
        t.noiseLevel = 0.7f;
        t.noiseCutoff = 0.12f;
        t.attack = 0.35f * vary;
        t.decay = 0.3f;
        t.vibrato = 0.01f;
        render(out, t, noise);
        break;
    }
    default:   // destroyed: a blast and falling debris
        boom(0.0f, 0.7f * vary, 70.0f / vary, 0.06f, 0.2f * vary);
        for (int i = 0; i < 6; ++i)
            crack(0.15f + 0.07f * float(i) * vary, 0.05f, 0.5f, 0.012f, 0.35f - 0.04f * float(i));
        break;
    }
    // Below half a step of 8-bit samples nothing is heard.
    trimTail(out, 1.0f / 256.0f);
    return out;
}

// ---- music ----

// A bar's chord as semitones above A; a melody note as (beat, length in beats, semitones).
struct MelodyNote {
    float beat, beats, step;
};

std::vector<float> composition(float bpm, const std::vector<std::vector<float>>& chords, const std::vector<MelodyNote>& melody,
                               Wave leadWave, bool drums, uint32_t seed) {
    std::vector<float> out;
    Noise noise(seed);
    const float beat = 60.0f / bpm;
    const float bar = 4.0f * beat;
    const float a = 220.0f;
    for (size_t i = 0; i < chords.size(); ++i) {
        const float start = float(i) * bar;
        for (float step : chords[i]) {   // the pad: soft triangles for the whole bar
            Tone t;
            t.start = start;
            t.length = bar + 0.05f;
            t.wave = Wave::Triangle;
            t.f0 = t.f1 = semitones(a, step);
            t.attack = 0.25f;
            t.decay = bar * 1.5f;
            t.level = 0.18f;
            render(out, t, noise);
        }
        for (int b = 0; b < 4; b += 2) {   // the bass on beats one and three
            Tone t;
            t.start = start + float(b) * beat;
            t.length = 2.0f * beat;
            t.wave = Wave::Sine;
            t.f0 = t.f1 = semitones(a / 4.0f, chords[i][0]);
            t.attack = 0.01f;
            t.decay = beat;
            t.level = 0.5f;
            render(out, t, noise);
        }
        if (drums) {
            for (int b = 0; b < 4; ++b) {   // a timpani stroke, a snare on two and four
                Tone t;
                t.start = start + float(b) * beat;
                t.length = 0.3f;
                t.noiseLevel = b % 2 ? 1.0f : 0.2f;
                t.toneLevel = b % 2 ? 0.1f : 0.9f;
                t.f0 = 80.0f;
                t.f1 = 60.0f;
                t.noiseCutoff = b % 2 ? 0.6f : 0.1f;
                t.attack = 0.002f;
                t.decay = b % 2 ? 0.05f : 0.12f;
                t.level = 0.35f;
                render(out, t, noise);
            }
        }
    }
    for (const MelodyNote& m : melody) {
        Tone t;
        t.start = m.beat * beat;
        t.length = m.beats * beat;
        t.wave = leadWave;
        t.f0 = t.f1 = semitones(2.0f * a, m.step);
        t.attack = 0.03f;
        t.decay = m.beats * beat * 0.9f;
        t.vibrato = 0.004f;
        t.level = leadWave == Wave::Sine ? 0.35f : 0.12f;
        render(out, t, noise);
    }
    // The piece loops: it ends where it began, with no tail past the last bar.
    out.resize(size_t(float(chords.size()) * bar * kRate));
    return out;
}

// The menu piece: slow, in A minor (Am F C G, four times).
std::vector<float> menuMusic() {
    const std::vector<float> am{0, 3, 7}, f{-4, 0, 3}, c{3, 7, 10}, g{-2, 2, 5};
    std::vector<std::vector<float>> chords{am, f, c, g, am, f, c, g, am, f, c, g, am, f, c, g};
    std::vector<MelodyNote> melody{
        {0, 2, 7},   {2, 1, 5},  {3, 1, 3},  {4, 3, 0},  {7, 1, 3},  {8, 2, 7},   {10, 2, 10},
        {12, 3, 7},  {15, 1, 5}, {16, 4, 0}, {20, 2, 3}, {22, 2, 5}, {24, 3, 7},  {27, 1, 8},
        {28, 2, 10}, {30, 2, 7}, {32, 4, 12}, {36, 2, 10}, {38, 2, 7}, {40, 4, 5}, {44, 2, 3},
        {46, 2, 2},  {48, 6, 0}, {54, 2, -2}, {56, 4, -5}, {60, 4, 0},
    };
    return composition(96.0f, chords, melody, Wave::Sine, false, 0x4D454E55u);
}

// The game piece: a march in D minor (Dm Bb C Dm, Gm Bb A Dm, and again).
std::vector<float> gameMusic() {
    const std::vector<float> dm{5, 8, 12}, bb{1, 5, 8}, c{3, 7, 10}, gm{-2, 1, 5}, a{0, 4, 7};
    std::vector<std::vector<float>> chords{dm, bb, c, dm, gm, bb, a, dm, dm, bb, c, dm, gm, a, dm, dm};
    std::vector<MelodyNote> melody;
    // Two phrases of dotted marching figures, each played twice.
    const MelodyNote phrase[] = {
        {0, 1.5f, 5}, {1.5f, 0.5f, 5}, {2, 1, 8}, {3, 1, 12}, {4, 2, 10}, {6, 1, 8}, {7, 1, 7},
        {8, 1.5f, 7}, {9.5f, 0.5f, 8}, {10, 1, 10}, {11, 1, 12}, {12, 4, 5},
        {16, 1.5f, 3}, {17.5f, 0.5f, 5}, {18, 1, 7}, {19, 1, 10}, {20, 2, 8}, {22, 2, 5},
        {24, 1.5f, 4}, {25.5f, 0.5f, 5}, {26, 1, 7}, {27, 1, 4}, {28, 4, 5},
    };
    for (int repeat = 0; repeat < 2; ++repeat)
        for (const MelodyNote& m : phrase) melody.push_back({m.beat + 32.0f * float(repeat), m.beats, m.step});
    return composition(120.0f, chords, melody, Wave::Square, true, 0x4741u);
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "sound_generator: cannot write %s\n", path.string().c_str());
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    const std::string usage =
        "usage: sound_generator [--data DIR] [--music DIR]\n"
        "       sound_generator [DIR [MUSIC_DIR]]\n"
        "  --data DIR    the game folder to write the cues into, SOUNDS/UI and SOUNDS/Military, which\n"
        "                must be there (default: data, under the folder it is started in)\n"
        "  --music DIR   a folder, which must be there, to write the two music pieces into as\n"
        "                menu.wav and game.wav (for tools/make_sounds.sh to encode); without it\n"
        "                no music is written\n"
        "  -h, --help    this text\n";
    std::string data = "data", music;
    ToolArguments args(argc, argv, "sound_generator", usage);
    int positionals = 0;
    while (args.next()) {
        if (args.is("--data", 1))
            data = args.text();
        else if (args.is("--music", 1))
            music = args.text();
        else if (args.positional() && positionals < 2)
            (positionals++ == 0 ? data : music) = args.arg();
        else
            args.refuse(args.positional() ? "is one argument too many" : "is not an option");
    }
    args.needFolder(data);
    if (!music.empty())
        args.needFolder(music, "the music folder");
    if (args.status() >= 0)
        return args.status();
    const std::filesystem::path folder = data;
    char name[16];
    int written = 0;
    for (int n = 1; n <= 31; ++n, ++written) {
        std::snprintf(name, sizeof name, "%03d.WAV", n);
        if (!writeFile(folder / "SOUNDS" / "UI" / name, waveImage(1, kRate, 16, toPcm(uiCue(n), 16)))) return 1;
    }
    for (int n = 1; n <= 127; ++n, ++written) {
        std::snprintf(name, sizeof name, "%03d.WAV", n);
        if (!writeFile(folder / "SOUNDS" / "Military" / name, waveImage(1, kRate, 8, toPcm(militaryCue(n), 8)))) return 1;
    }
    std::printf("sound_generator: %d cues written to %s\n", written, (folder / "SOUNDS").string().c_str());
    if (!music.empty()) {
        const std::filesystem::path pieces = music;
        if (!writeFile(pieces / "menu.wav", waveImage(1, kRate, 16, toPcm(menuMusic(), 16, 0.7f)))) return 1;
        if (!writeFile(pieces / "game.wav", waveImage(1, kRate, 16, toPcm(gameMusic(), 16, 0.7f)))) return 1;
        std::printf("sound_generator: the music written to %s\n", music.c_str());
    }
    return 0;
}
