// Deterministic world generation: land and sea, terrain, region territories, capitals and
// towns with population and supply sources, hex resources, and the scenario's region sections.
// Everything is drawn from one seeded generator of our own and walked in index order, so one
// seed and size always give the same world on every machine.
#pragma once
#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "world/hex.h"
#include "world/map_file.h"
#include "core/record_text.h"
#include "world/scenario.h"
#include "core/schema.h"
#include "core/textdb.h"
#include "world/world.h"
#include "world/region.h"
#include "nation/scenario_events.h"
#include "nation/treaty_kinds.h"
#include "platform/files.h"
#include "tools/facility_rows.h"
#include "tools/mechanism_rows.h"
#include "tools/rule_files.h"
#include "tools/unit_rows.h"

namespace worldgen {

// Terrain numbers: the row order of data/INI/TERRAIN.CSV.
enum Terrain : uint8_t {
    kOcean = 0, kSea = 1, kLake = 2, kPlains = 3, kGrassland = 4, kForest = 5, kHills = 6,
    kMountains = 7, kDesert = 8, kTundra = 9, kIce = 10, kMarsh = 11, kUrban = 12, kJungle = 13,
};
inline bool isWater(uint8_t t) { return t <= kLake; }

constexpr int kProducts = 11;
constexpr int kResourceProducts = 8;   // two bits each in the hex's 16-bit resource word

// The generator computes and prints its floats rounding to nearest, whatever mode the caller
// runs in (the game's threads round toward zero), so its output never depends on the caller.
class NearestRounding {
public:
    NearestRounding() : saved_(std::fegetround()) { std::fesetround(FE_TONEAREST); }
    ~NearestRounding() { std::fesetround(saved_); }
    NearestRounding(const NearestRounding&) = delete;
    NearestRounding& operator=(const NearestRounding&) = delete;

private:
    int saved_;
};

// splitmix64: small, fast and the same everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return n == 0 ? 0 : uint32_t(next() % n); }
    int range(int lo, int hi) { return lo + int(below(uint32_t(hi - lo + 1))); }
    // A float in [0, 1) built from 24 bits, exact in single precision.
    float unit() { return float(next() >> 40) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

private:
    uint64_t state_;
};

struct Params {
    uint32_t seed = 1;
    int width = 256;
    int height = 128;
    int regions = 16;
    int hexSizeKm = 40;     // edge-to-edge size of one hex, the map header's map-scale value
    bool wrap = true;       // east-west
    int unitsPerRegion = 7; // the starting forces of each region (land, air and sea units)
};

struct Town {
    int x = 0, y = 0;
    uint32_t population = 0;
    std::string name;
    bool capital = false;
};

// The bundled world of data/: "Sixteen Realms" (MAPS\SixteenRealms.MAPX).
inline Params bundledParams()
{
    Params p;
    p.seed = 1931;
    p.width = 256;
    p.height = 128;
    p.regions = 16;
    return p;
}

// The stress world ("worldgen --stress", the benchmarks, the pinned hash test): 1024 x 512
// hexes on 20 km, 160 regions of 130 starting units each (20,800 units).
inline Params stressParams()
{
    Params p;
    p.seed = 7;
    p.width = 1024;
    p.height = 512;
    p.regions = 160;
    p.hexSizeKm = 20;
    p.unitsPerRegion = 130;
    return p;
}

struct RegionPlan {
    int number = 0;                  // region number in the scenario (1 ..)
    std::string name, shortName, adjective;
    int capitalX = 0, capitalY = 0;
    std::vector<Town> towns;         // the capital first
    int landHexes = 0;
    float populationM = 0;           // millions
    float gdpc = 0;
    int govtype = 0;
    float politic = 0;
    float techlevel = 0;
    float treasury = 0;
    float debtShare = 0;
    float literacy = 0, lifeexp = 0, crimerate = 0, unemployment = 0, inflation = 0;
    float armyShare = 0;             // army as a share of the population
    float stock[kProducts]{};        // starting stock
    float fixedDemand[kProducts]{};  // fixed industrial demand per day
    float fixedUse[kProducts]{};     // fixed other use per day
    float socials[8]{};
    int musictrack = 1;
};

struct World {
    Params params;
    std::vector<Hex> hexes;              // width x height, index y * width + x
    std::vector<std::string> hexTexts;   // place name per hex index ("" = none)
    std::vector<RegionPlan> regions;
    int hexIndex(int x, int y) const { return y * params.width + x; }
};

// ---- names: built from invented syllables; no name of any real place ----

inline std::string capitalise(std::string s)
{
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = char(s[0] - 'a' + 'A');
    return s;
}

inline std::string inventName(Rng& rng, int minSyllables, int maxSyllables)
{
    static const char* const kOnsets[] = {"b", "br", "d", "dr", "f", "g", "gr", "h", "k", "kh", "l", "m",
                                          "n", "p", "r", "s", "sh", "t", "th", "v", "vr", "z", "y", "c"};
    static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ae", "ai", "ou", "ei", "y"};
    static const char* const kCodas[] = {"", "", "", "n", "r", "l", "s", "th", "m", "nd", "sk", "x"};
    const int n = rng.range(minSyllables, maxSyllables);
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += kOnsets[rng.below(std::size(kOnsets))];
        s += kVowels[rng.below(std::size(kVowels))];
        if (i == n - 1 || rng.below(3) == 0)
            s += kCodas[rng.below(std::size(kCodas))];
    }
    return capitalise(s);
}

// ---- noise: value noise on a lattice that repeats east-west when the map wraps ----

inline uint32_t hash3(uint32_t a, uint32_t b, uint32_t c)
{
    uint32_t h = a * 0x8DA6B343u ^ b * 0xD8163841u ^ c * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

inline float latticeValue(uint32_t seed, int octave, int ix, int iy)
{
    return float(hash3(seed + uint32_t(octave) * 7919u, uint32_t(ix), uint32_t(iy)) >> 8) *
           (1.0f / 16777216.0f);
}

inline float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Sum of octaves in [0, 1). cellsX lattice cells span the width exactly, so x wraps.
inline float fractalNoise(uint32_t seed, int x, int y, int width, int height, int baseCells, int octaves)
{
    float sum = 0, norm = 0, amplitude = 1;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        const int cellsX = std::max(1, cells);
        const int cellsY = std::max(1, cells * height / std::max(1, width) + 1);
        const float fx = float(x) * float(cellsX) / float(width);
        const float fy = float(y) * float(cellsY) / float(height);
        const int ix = int(fx), iy = int(fy);
        const float tx = smooth(fx - float(ix)), ty = smooth(fy - float(iy));
        const int ix1 = (ix + 1) % cellsX;
        const float v00 = latticeValue(seed, o, ix % cellsX, iy), v10 = latticeValue(seed, o, ix1, iy);
        const float v01 = latticeValue(seed, o, ix % cellsX, iy + 1), v11 = latticeValue(seed, o, ix1, iy + 1);
        const float top = v00 + (v10 - v00) * tx;
        const float bottom = v01 + (v11 - v01) * tx;
        sum += (top + (bottom - top) * ty) * amplitude;
        norm += amplitude;
        amplitude *= 0.5f;
        cells *= 2;
    }
    return sum / norm;
}

// ---- hex geometry: flat-topped columns, odd columns half a hex lower ----

constexpr int kNeighbourDx[6] = {-1, 0, 1, -1, 0, 1};
constexpr int kNeighbourDyEven[6] = {-1, -1, -1, 0, 1, 0};
constexpr int kNeighbourDyOdd[6] = {0, -1, 0, 1, 1, 1};

// Neighbour i of (x, y), x wrapped when the map wraps; false when off the map.
inline bool neighbour(const Params& p, int x, int y, int i, int& nx, int& ny)
{
    nx = x + kNeighbourDx[i];
    ny = y + ((x & 1) ? kNeighbourDyOdd[i] : kNeighbourDyEven[i]);
    if (ny < 0 || ny >= p.height)
        return false;
    if (nx < 0 || nx >= p.width) {
        if (!p.wrap)
            return false;
        nx = (nx + p.width) % p.width;
    }
    return true;
}

// Hex distance (the same measure the game uses for key hexes, without its half-row detail).
inline int hexDistance(const Params& p, int x1, int y1, int x2, int y2)
{
    int dx = std::abs(x1 - x2);
    if (p.wrap && dx > p.width / 2)
        dx = p.width - dx;
    const int dy = std::abs(y1 - y2);
    return dx + std::max(0, dy - dx / 2);
}

// Movement effort of a terrain for growing territories (lower spreads faster).
inline int spreadCost(uint8_t t)
{
    switch (t) {
    case kUrban: return 1;
    case kPlains: case kGrassland: return 2;
    case kForest: case kDesert: case kTundra: return 3;
    case kHills: case kMarsh: case kJungle: return 4;
    case kIce: return 6;
    case kMountains: return 8;
    default: return 14;   // water: territories cross narrow seas to reach islands
    }
}

// Resource level 0..3 of product p on a land hex of terrain t.
inline int resourceLevel(Rng& rng, uint8_t t, int p)
{
    // Product order: grain, livestock, timber, ore, coal, crude oil, rare minerals, power.
    int base = 0;
    switch (p) {
    case 0: base = (t == kPlains || t == kGrassland) ? 2 : (t == kMarsh || t == kJungle) ? 1 : 0; break;
    case 1: base = (t == kGrassland) ? 2 : (t == kPlains || t == kHills || t == kTundra) ? 1 : 0; break;
    case 2: base = (t == kForest || t == kJungle) ? 2 : (t == kHills || t == kTundra) ? 1 : 0; break;
    case 3: base = (t == kMountains) ? 2 : (t == kHills) ? 1 : 0; break;
    case 4: base = (t == kHills || t == kMountains) ? 1 : 0; break;
    case 5: base = (t == kDesert || t == kMarsh || t == kTundra) ? 1 : 0; break;
    case 6: base = (t == kMountains || t == kIce) ? 1 : 0; break;
    default: base = 0; break;   // power comes from plants, not from the ground
    }
    if (base == 0)
        return rng.below(40) == 0 && p != 7 ? 1 : 0;
    const uint32_t roll = rng.below(10);
    return std::min(3, roll < 3 ? base - 1 : roll < 9 ? base : base + 1);
}

inline World generate(const Params& params)
{
    const NearestRounding rounding;
    World w;
    w.params = params;
    const Params& p = w.params;
    const int n = p.width * p.height;
    w.hexes.assign(size_t(n), Hex{});
    w.hexTexts.assign(size_t(n), std::string());
    Rng rng(params.seed);

    // Elevation and moisture.
    std::vector<float> elevation(static_cast<size_t>(n)), moisture(static_cast<size_t>(n));
    const uint32_t seedA = uint32_t(rng.next()), seedB = uint32_t(rng.next());
    const int baseCells = std::max(3, p.width / 48);
    for (int y = 0; y < p.height; ++y) {
        // Keep the poles and the top and bottom rows out of the land.
        const float fromPole = float(std::min(y, p.height - 1 - y)) / float(p.height);
        const float polarFade = fromPole < 0.06f ? fromPole / 0.06f : 1.0f;
        for (int x = 0; x < p.width; ++x) {
            const int i = y * p.width + x;
            elevation[size_t(i)] = fractalNoise(seedA, x, y, p.width, p.height, baseCells, 5) * polarFade;
            moisture[size_t(i)] = fractalNoise(seedB, x, y, p.width, p.height, baseCells * 2, 3);
        }
    }
    // Sea level: about 38 % of the world is land; hills and mountains the top of it.
    std::vector<float> sorted = elevation;
    std::sort(sorted.begin(), sorted.end());
    const float seaLevel = sorted[size_t(float(n) * 0.62f)];
    const float shelf = sorted[size_t(float(n) * 0.50f)];
    const float hillLevel = sorted[size_t(float(n) * 0.90f)];
    const float mountainLevel = sorted[size_t(float(n) * 0.965f)];

    for (int y = 0; y < p.height; ++y) {
        const float latitude = std::abs(float(y) - float(p.height - 1) * 0.5f) / (float(p.height) * 0.5f);
        for (int x = 0; x < p.width; ++x) {
            const int i = y * p.width + x;
            const float e = elevation[size_t(i)], m = moisture[size_t(i)];
            uint8_t t;
            if (e < seaLevel)
                t = e < shelf ? kOcean : kSea;
            else if (latitude > 0.86f)
                t = kIce;
            else if (e >= mountainLevel)
                t = kMountains;
            else if (e >= hillLevel)
                t = kHills;
            else if (latitude > 0.72f)
                t = kTundra;
            else if (latitude < 0.30f && m < 0.38f)
                t = kDesert;
            else if (latitude < 0.25f && m > 0.60f)
                t = kJungle;
            else if (m > 0.66f)
                t = kMarsh;
            else if (m > 0.52f)
                t = kForest;
            else if (m > 0.42f)
                t = kGrassland;
            else
                t = kPlains;
            w.hexes[size_t(i)].terrain = t;
        }
    }
    // Inland water bodies: sea hexes with no ocean within reach become lakes.
    for (int i = 0; i < n; ++i) {
        Hex& h = w.hexes[size_t(i)];
        if (h.terrainType() != kSea)
            continue;
        bool land = true;
        const int x = i % p.width, y = i / p.width;
        for (int k = 0; k < 6; ++k) {
            int nx, ny;
            if (neighbour(p, x, y, k, nx, ny) && isWater(w.hexes[size_t(ny * p.width + nx)].terrainType()) &&
                w.hexes[size_t(ny * p.width + nx)].terrainType() != kLake)
                land = false;
        }
        if (land)
            h.terrain = kLake;
    }

    // Land hexes in index order; the hex at (0, 0) stands for "none" and is never used.
    std::vector<int> land;
    for (int i = 1; i < n; ++i)
        if (!isWater(w.hexes[size_t(i)].terrainType()) && w.hexes[size_t(i)].terrainType() != kIce)
            land.push_back(i);
    if (land.empty())
        return w;

    // Capitals: farthest-point sampling among random land candidates.
    const int regionCount = std::max(1, std::min(params.regions, int(land.size())));
    std::vector<int> capitals;
    for (int r = 0; r < regionCount; ++r) {
        int best = -1, bestDistance = -1;
        for (int c = 0; c < 48; ++c) {
            const int cand = land[rng.below(uint32_t(land.size()))];
            const int cx = cand % p.width, cy = cand / p.width;
            if (cy < 3 || cy >= p.height - 3)
                continue;
            int nearest = 1 << 30;
            for (int other : capitals)
                nearest = std::min(nearest, hexDistance(p, cx, cy, other % p.width, other / p.width));
            if (std::find(capitals.begin(), capitals.end(), cand) == capitals.end() && nearest > bestDistance) {
                bestDistance = nearest;
                best = cand;
            }
        }
        if (best < 0)
            break;
        capitals.push_back(best);
    }

    // Territories: every region grows from its capital at once over land (and across narrow
    // seas), cheapest effort first; ties go to the earlier entry, so the result is fixed.
    std::vector<int> owner(size_t(n), 0);
    std::vector<int> effort(size_t(n), 1 << 30);
    struct Entry {
        int cost;
        uint64_t order;
        int hex;
        int region;
        bool operator<(const Entry& o) const { return cost != o.cost ? cost > o.cost : order > o.order; }
    };
    std::priority_queue<Entry> open;
    uint64_t order = 0;
    for (size_t r = 0; r < capitals.size(); ++r) {
        effort[size_t(capitals[r])] = 0;
        open.push({0, order++, capitals[r], int(r) + 1});
    }
    while (!open.empty()) {
        const Entry e = open.top();
        open.pop();
        if (e.cost != effort[size_t(e.hex)] || owner[size_t(e.hex)] != 0)
            continue;
        owner[size_t(e.hex)] = e.region;
        const int x = e.hex % p.width, y = e.hex / p.width;
        for (int k = 0; k < 6; ++k) {
            int nx, ny;
            if (!neighbour(p, x, y, k, nx, ny))
                continue;
            const int j = ny * p.width + nx;
            if (j == 0 || owner[size_t(j)] != 0)
                continue;
            const int cost = e.cost + spreadCost(w.hexes[size_t(j)].terrainType());
            if (cost < effort[size_t(j)]) {
                effort[size_t(j)] = cost;
                open.push({cost, order++, j, e.region});
            }
        }
    }

    // Regions: names, capitals, economy.
    w.regions.resize(capitals.size());
    for (size_t r = 0; r < capitals.size(); ++r) {
        RegionPlan& rp = w.regions[r];
        rp.number = int(r) + 1;
        const std::string root = inventName(rng, 2, 3);
        rp.shortName = root;
        static const char* const kForms[] = {"Kingdom of ", "Republic of ", "Federation of ", "Principality of ",
                                             "Commonwealth of ", "Union of "};
        rp.govtype = rng.range(0, 5);
        rp.name = std::string(kForms[rp.govtype]) + root;
        rp.adjective = root + (root.back() == 'a' || root.back() == 'e' ? "n" : "ian");
        rp.capitalX = capitals[r] % p.width;
        rp.capitalY = capitals[r] / p.width;
        rp.politic = float(rng.range(-60, 60)) * 0.01f;
        rp.techlevel = float(rng.range(32, 44));
        rp.gdpc = float(rng.range(4, 40)) * 1000.0f;
        rp.debtShare = float(rng.range(0, 60)) * 0.01f;
        rp.literacy = float(rng.range(55, 99)) * 0.01f;
        rp.lifeexp = float(rng.range(55, 80));
        rp.crimerate = float(rng.range(20, 60));     // the crime index runs from 1 to 1000
        rp.unemployment = float(rng.range(3, 15)) * 0.01f;
        rp.inflation = float(rng.range(1, 8)) * 0.01f;
        rp.armyShare = float(rng.range(2, 12)) * 0.001f;
        rp.musictrack = rng.range(1, 8);
        for (int s = 0; s < 8; ++s)
            rp.socials[s] = float(rng.range(40, 95)) * 0.01f;
    }

    // Land ownership, rural population and resources.
    for (int i = 0; i < n; ++i) {
        Hex& h = w.hexes[size_t(i)];
        const uint8_t t = h.terrainType();
        if (isWater(t) || owner[size_t(i)] == 0)
            continue;
        const int number = w.regions[size_t(owner[size_t(i)] - 1)].number;
        h.owner = uint8_t(number % 100);
        h.unitBits = uint8_t(number / 100);   // the hundreds of the owner's region number
        h.mapByte2 = 255;                     // full loyalty to the owner
        ++w.regions[size_t(owner[size_t(i)] - 1)].landHexes;
        uint32_t people = 0;
        switch (t) {
        case kPlains: case kGrassland: people = uint32_t(rng.range(2000, 12000)); break;
        case kForest: case kHills: case kMarsh: case kJungle: people = uint32_t(rng.range(600, 4000)); break;
        case kDesert: case kTundra: case kMountains: people = uint32_t(rng.range(100, 1200)); break;
        default: people = uint32_t(rng.range(0, 200)); break;
        }
        h.value = encodeHexPopulation(people);
        uint16_t resources = 0;
        for (int q = 0; q < kResourceProducts; ++q)
            resources = uint16_t(resources | (resourceLevel(rng, t, q) << (2 * q)));
        std::memcpy(h.mapBytes14, &resources, 2);
    }

    // Capitals and towns: urban hexes with population, supply sources and place names.
    std::vector<std::vector<int>> territory(w.regions.size());
    for (int i = 0; i < n; ++i)
        if (owner[size_t(i)] != 0 && !isWater(w.hexes[size_t(i)].terrainType()))
            territory[size_t(owner[size_t(i)] - 1)].push_back(i);
    for (size_t r = 0; r < w.regions.size(); ++r) {
        RegionPlan& rp = w.regions[r];
        const int towns = std::min(int(territory[r].size()) / 40, rng.range(2, 5));
        std::vector<int> places{capitals[r]};
        for (int tries = 0; int(places.size()) <= towns && tries < 200; ++tries) {
            const int cand = territory[r][rng.below(uint32_t(territory[r].size()))];
            bool farEnough = cand != 0;
            for (int other : places)
                if (hexDistance(p, cand % p.width, cand / p.width, other % p.width, other / p.width) < 5)
                    farEnough = false;
            if (farEnough)
                places.push_back(cand);
        }
        float urbanPeople = 0;
        for (size_t k = 0; k < places.size(); ++k) {
            Town town;
            town.x = places[k] % p.width;
            town.y = places[k] / p.width;
            town.capital = k == 0;
            town.population = town.capital ? uint32_t(rng.range(600, 3000)) * 1000u : uint32_t(rng.range(40, 450)) * 1000u;
            town.name = inventName(rng, 2, 3);
            Hex& h = w.hexes[size_t(places[k])];
            h.terrain = uint8_t(kUrban | 0x20);   // urban, supply source
            h.flags = uint8_t(h.flags | 0x40 | 0x80);   // urban, has a text
            h.value = encodeHexPopulation(town.population);
            w.hexTexts[size_t(places[k])] = town.name;
            urbanPeople += float(decodeHexPopulation(h.value));
            rp.towns.push_back(town);
        }
        // The scenario's population is several times what lives in the map's settlements.
        rp.populationM = float(int(urbanPeople * 0.00001f * float(rng.range(30, 60)))) * 0.01f + 1.0f;
        rp.treasury = float(int(rp.populationM * rp.gdpc * 0.01f)) * 1.0e6f;
        for (int q = 0; q < kProducts; ++q) {
            rp.stock[q] = float(int(rp.populationM * float(rng.range(20, 200))));
            rp.fixedDemand[q] = q >= 7 ? float(int(rp.populationM * 4.0f)) * 0.1f : 0.0f;
            rp.fixedUse[q] = q == 9 ? float(int(rp.populationM * 2.0f)) * 0.1f : 0.0f;
        }
    }
    return w;
}

// ---- land masses: the continents and the headquarters race ----

// Land a unit can cross: neither water nor ice.
inline bool crossableLand(const World& g, int i)
{
    const uint8_t t = g.hexes[size_t(i)].terrainType();
    return !isWater(t) && t != kIce;
}

// Spreads over crossable land from hex `start`, breadth first: `take(hex, from)` is asked for
// each land neighbour of a hex reached, and the spread goes on from the hexes it takes.
template <class Take>
void spreadOverLand(const World& g, int start, Take take)
{
    const Params& p = g.params;
    std::vector<int> queue(1, start);
    for (size_t head = 0; head < queue.size(); ++head) {
        const int at = queue[head];
        for (int k = 0; k < 6; ++k) {
            int nx, ny;
            if (!neighbour(p, at % p.width, at / p.width, k, nx, ny))
                continue;
            const int j = ny * p.width + nx;
            if (crossableLand(g, j) && take(j, at))
                queue.push_back(j);
        }
    }
}

// Steps over crossable land from hex `start` to every hex of its land mass (-1: not reached).
inline std::vector<int> landSteps(const World& g, int start)
{
    std::vector<int> steps(g.hexes.size(), -1);
    if (start < 0 || size_t(start) >= g.hexes.size() || !crossableLand(g, start))
        return steps;
    steps[size_t(start)] = 0;
    spreadOverLand(g, start, [&](int hex, int from) {
        if (steps[size_t(hex)] >= 0)
            return false;
        steps[size_t(hex)] = steps[size_t(from)] + 1;
        return true;
    });
    return steps;
}

// The land mass of every hex: the index of the mass's first hex, -1 for water and ice.
inline std::vector<int> landMasses(const World& g)
{
    std::vector<int> mass(g.hexes.size(), -1);
    for (int i = 0; i < int(g.hexes.size()); ++i) {
        if (mass[size_t(i)] >= 0 || !crossableLand(g, i))
            continue;
        mass[size_t(i)] = i;
        spreadOverLand(g, i, [&](int hex, int) {
            if (mass[size_t(hex)] >= 0)
                return false;
            mass[size_t(hex)] = i;
            return true;
        });
    }
    return mass;
}

// The capital hex of a region when it stands on crossable land (the hex at (0, 0) stands for
// none); -1 otherwise.
inline int capitalHex(const World& g, const RegionPlan& rp)
{
    const int c = g.hexIndex(rp.capitalX, rp.capitalY);
    return c > 0 && size_t(c) < g.hexes.size() && crossableLand(g, c) ? c : -1;
}

constexpr int kMaxContinents = 15;   // continent numbers 1..15

// The continents: a continent is a land mass that holds a region's capital, numbered 1..15 in
// the order of the regions whose capitals stand on them (a mass beyond the fifteenth gets
// none), named from the world's seed and its number alone so that the rest of the world stays
// as the seed gives it. Its name is shown at its first region's capital.
struct Continents {
    struct Entry {
        int number = 0;
        std::string name;
        int labelX = 0, labelY = 0;
    };
    std::vector<Entry> entries;
    std::vector<int> ofRegion;   // by index into the world's regions: the continent, 0 for none
};

inline Continents continents(const World& g)
{
    Continents out;
    out.ofRegion.assign(g.regions.size(), 0);
    const std::vector<int> mass = landMasses(g);
    std::vector<int> massOfContinent;
    for (size_t r = 0; r < g.regions.size(); ++r) {
        const int c = capitalHex(g, g.regions[r]);
        if (c < 0)
            continue;
        const auto known = std::find(massOfContinent.begin(), massOfContinent.end(), mass[size_t(c)]);
        if (known != massOfContinent.end()) {
            out.ofRegion[r] = int(known - massOfContinent.begin()) + 1;
            continue;
        }
        if (int(massOfContinent.size()) == kMaxContinents)
            continue;
        massOfContinent.push_back(mass[size_t(c)]);
        Continents::Entry e;
        e.number = int(massOfContinent.size());
        Rng rng((uint64_t(g.params.seed) << 32) ^ uint64_t(uint32_t(e.number)) ^ 0xC0417ull);
        do
            e.name = inventName(rng, 2, 3);
        while (std::any_of(out.entries.begin(), out.entries.end(),
                           [&](const Continents::Entry& other) { return other.name == e.name; }));
        e.labelX = g.regions[r].capitalX;
        e.labelY = g.regions[r].capitalY;
        out.entries.push_back(e);
        out.ofRegion[r] = e.number;
    }
    return out;
}

// The goal of the headquarters race. On the land mass that holds the most capitals (the first
// of equals), the land hex (not a settlement) whose nearest capital of that mass is farthest
// away over land, so that no region starts beside it; of equals, the one whose farthest
// capital is nearest, then the earlier hex. (0, 0), none, when no capital stands on land.
inline std::pair<int, int> raceGoalHex(const World& g)
{
    const Params& p = g.params;
    const int n = p.width * p.height;
    if (n <= 0 || int(g.hexes.size()) != n)
        return {0, 0};
    const std::vector<int> mass = landMasses(g);
    std::vector<int> capitals;
    for (const RegionPlan& rp : g.regions)
        if (const int c = capitalHex(g, rp); c >= 0)
            capitals.push_back(c);
    int chosen = -1;
    size_t most = 0;
    for (int c : capitals) {
        const size_t count = size_t(std::count_if(capitals.begin(), capitals.end(),
                                                  [&](int other) { return mass[size_t(other)] == mass[size_t(c)]; }));
        if (count > most)
            most = count, chosen = mass[size_t(c)];
    }
    if (chosen < 0)
        return {0, 0};
    // The nearest and the farthest of the mass's capitals from every hex of it.
    std::vector<int> nearest(size_t(n), 1 << 30), farthest(size_t(n), 0);
    for (int c : capitals) {
        if (mass[size_t(c)] != chosen)
            continue;
        const std::vector<int> steps = landSteps(g, c);
        for (int i = 0; i < n; ++i)
            if (steps[size_t(i)] >= 0) {
                nearest[size_t(i)] = std::min(nearest[size_t(i)], steps[size_t(i)]);
                farthest[size_t(i)] = std::max(farthest[size_t(i)], steps[size_t(i)]);
            }
    }
    int goal = 0;
    for (int i = 1; i < n; ++i) {
        if (mass[size_t(i)] != chosen || (g.hexes[size_t(i)].flags & 0x40))
            continue;
        if (goal == 0 || nearest[size_t(i)] > nearest[size_t(goal)] ||
            (nearest[size_t(i)] == nearest[size_t(goal)] && farthest[size_t(i)] < farthest[size_t(goal)]))
            goal = i;
    }
    return {goal % p.width, goal / p.width};
}

// ---- scenario text: the region sections, written from real records through the schema ----

inline void putInt(std::string& out, long v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%ld, ", v);
    out += b;
}

// One positional row: the row's index column (when the section is indexed by one), then the
// record's columns in the section's own descriptor order.
template <typename Record>
void writeRow(std::string& out, int section, const long* index, Record& record)
{
    SectionContext ctx;
    ctx.out = &out;
    ctx.section = section;
    ctx.record = reinterpret_cast<uint8_t*>(&record);
    ctx.recordSize = sizeof(Record);
    if (index != nullptr)
        putInt(out, *index);
    writeRecordFields(ctx, DataSchema[section].fields);
    writeLineEnd(out);
}

// A scenario region (section CVP) filled from a plan; region 0 is the world entity.
inline void fillRegion(Region& r, const RegionPlan& rp, int continent)
{
    r.regionname = newRecordText(rp.name);
    r.continentnum = uint8_t(continent);
    r.worldavail = newRecordText("A");
    r.armsavail = newRecordText("A");
    r.flagnum = int16_t(rp.number);
    r.govtype = uint8_t(rp.govtype);
    r.politic = rp.politic;
    r.scenarioFlags = kRegionInScenario;
    r.simulated.capitalx = int16_t(rp.capitalX);
    r.simulated.capitaly = int16_t(rp.capitalY);
    r.refpopulation = rp.populationM;
    r.gdpc = rp.gdpc;
    r.treasury = rp.treasury;
    r.nationaldebtgdp = rp.debtShare;
    r.poptotalarmy = float(int(rp.populationM * rp.armyShare * 1.0e6f));
    r.popminreserve = float(int(rp.populationM * rp.armyShare * 0.5e6f));
    r.prodefficiency = 0.8f;
    r.techlevel = rp.techlevel;
    r.literacy = rp.literacy;
    r.lifeexp = rp.lifeexp;
    r.crimerate = rp.crimerate;
    r.unemployment = rp.unemployment;
    r.inflation = rp.inflation;
    r.loyalty = 1.0f;
    r.fanaticism = 0.1f;
    r.worldintegrity = 0.6f;
    r.treatyintegrity = 0.7f;
    r.civapproval = 0.6f;
    r.milapproval = 0.6f;
    r.envrating = 0.5f;
    r.domsubsidyrating = 0.5f;
    r.milsubsidyrating = 0.5f;
    r.creditrating = 0.6f;
    r.tourismrating = 0.3f;
    r.alertlevel = 0.1f;
    r.musictrack = uint8_t(rp.musictrack);
    r.simulated.defcon = 5;
    r.simulated.flags |= kBlockWorldMarketMember;
    r.simulated.milspendsalary = 1.0f;
    r.simulated.milspendmaint = 1.0f;
    r.simulated.researchSpending[0] = 1.0f;
}

// The world entity, region 0: a name and the world's mean income per head, which stands in
// for any region that lacks its own; it holds no land and no people. It stands for the world
// community, which knows at the start every technology flagged for it (its technology level
// lies above every era).
inline void fillWorldRegion(Region& r, const World& w)
{
    float gdpc = 0;
    for (const RegionPlan& rp : w.regions)
        gdpc += rp.gdpc;
    if (!w.regions.empty())
        gdpc = float(int(gdpc / float(w.regions.size()) / 100.0f)) * 100.0f;
    r.regionname = newRecordText("The World");
    r.worldavail = newRecordText("A");
    r.armsavail = newRecordText("A");
    r.scenarioFlags = kRegionNonPlayable;
    r.gdpc = gdpc;
    r.loyalty = 1.0f;
    r.prodefficiency = 0.8f;
    r.techlevel = 100.0f;
}

inline void freeRegionTexts(Region& r)
{
    freeRecordText(r.regionname);
    freeRecordText(r.worldavail);
    freeRecordText(r.armsavail);
}

// Writes one region as its keyed CVP section, every key of the schema.
inline void writeRegionSection(std::string& out, Region& region, int number)
{
    SectionContext ctx;
    ctx.out = &out;
    ctx.section = kSecCvp;
    ctx.headerValue = number;
    ctx.record = reinterpret_cast<uint8_t*>(&region);
    ctx.recordSize = sizeof(Region);
    writeSection(ctx);
}

// The two regions whose capitals lie closest together: old rivals, set against each other
// from the start (region numbers; -1 when there are fewer than two regions).
inline std::pair<int, int> rivals(const World& w)
{
    int rivalA = -1, rivalB = -1, closest = 1 << 30;
    for (const RegionPlan& a : w.regions)
        for (const RegionPlan& b : w.regions) {
            const int d = hexDistance(w.params, a.capitalX, a.capitalY, b.capitalX, b.capitalY);
            if (a.number < b.number && d < closest) {
                closest = d;
                rivalA = a.number;
                rivalB = b.number;
            }
        }
    return {rivalA, rivalB};
}

// ---- what a region's industry uses of the other products ----

// Units of each product (0..10) a region's industry uses to make one unit of a product, the
// market's shares of what goes into each (WMPRODDATA producefrom): power from coal and crude
// oil; manufactures from timber, ore, coal, crude oil, rare minerals and power; arms from ore,
// crude oil, rare minerals, power and manufactures; services from power and manufactures. The
// goods of the land and the ground take none. Every region starts with them.
constexpr float kInputShares[kProducts][kProducts] = {
    {}, {}, {}, {}, {}, {}, {},
    {0, 0, 0, 0, 0.3f, 0.2f, 0, 0, 0, 0, 0},
    {0, 0, 0.1f, 0.3f, 0.1f, 0.1f, 0.05f, 0.1f, 0, 0, 0},
    {0, 0, 0, 0.2f, 0, 0.1f, 0.1f, 0.1f, 0.2f, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0.1f, 0.05f, 0, 0},
};

inline void setInputShares(ProductRecord& product, int p)
{
    std::copy(std::begin(kInputShares[p]), std::end(kInputShares[p]), std::begin(product.inputShares));
}

// The region sections of a generated world: CVP (the world entity first, each region with the
// continent its capital stands on), REGIONPRODUCTS,
// REGIONSOCIALS and CVPREL. Their column meanings are described at the top of the scenario.
inline std::string regionSections(const World& w)
{
    const NearestRounding rounding;
    std::string out;
    {
        auto world = std::make_unique<Region>();
        fillWorldRegion(*world, w);
        writeRegionSection(out, *world, 0);
        freeRegionTexts(*world);
    }
    const Continents land = continents(w);
    for (size_t i = 0; i < w.regions.size(); ++i) {
        const RegionPlan& rp = w.regions[i];
        auto region = std::make_unique<Region>();
        fillRegion(*region, rp, land.ofRegion[i]);
        writeRegionSection(out, *region, rp.number);
        freeRegionTexts(*region);
    }
    for (const RegionPlan& rp : w.regions) {
        writeSectionHeaderLine(out, "REGIONPRODUCTS", rp.number);
        for (long q = 0; q < kProducts; ++q) {
            ProductRecord product{};
            product.regionProducts[0] = rp.stock[q];
            product.regionProducts[1] = rp.fixedDemand[q];
            product.regionProducts[2] = rp.fixedUse[q];
            setInputShares(product, int(q));
            writeRow(out, kSecRegionProducts, &q, product);
        }
        writeSectionHeaderLine(out, "REGIONSOCIALS", rp.number);
        for (long s = 0; s < 8; ++s) {
            float social = rp.socials[s];
            writeRow(out, kSecRegionSocials, &s, social);
        }
    }
    // Starting relations: regions whose capitals lie close distrust each other a little;
    // far-apart regions start indifferent and get no row. The two neighbours whose capitals
    // lie closest together are old rivals, set against each other from the start.
    const auto [rivalA, rivalB] = rivals(w);
    for (const RegionPlan& a : w.regions) {
        bool header = false;
        for (const RegionPlan& b : w.regions) {
            if (a.number == b.number)
                continue;
            const int d = hexDistance(w.params, a.capitalX, a.capitalY, b.capitalX, b.capitalY);
            if (d > w.params.width / 6)
                continue;
            if (!header)
                writeSectionHeaderLine(out, "CVPREL", a.number);
            header = true;
            CvpRelRecord relation{};
            relation.otherId = b.number;
            relation.treatyKind = 0;
            const bool rivals = (a.number == rivalA && b.number == rivalB) || (a.number == rivalB && b.number == rivalA);
            // The rivals' grudge stops short of the full measure, so that the side that finds
            // itself outnumbered may still sue for peace.
            relation.trust = rivals ? -0.8f : -0.05f;
            relation.regard = rivals ? -0.5f : 0.0f;
            relation.grievance = rivals ? 0.9f : 0.05f;
            writeRow(out, kSecCvpRel, nullptr, relation);
        }
    }
    return out;
}

// ---- the faiths of a region's people ----

constexpr int kFaiths = 12;    // the "religions" entries
constexpr int kNoFaith = 11;   // the last of them: people of no faith

// The shares (0..1, together 1) of the faiths among a region's people: a main faith, a second
// (5 to 25 %) and a third (2 to 10 %), and some of no faith (3 to 15 %). They are whole 256ths,
// which a float holds exactly, so that they read back and show as written. Drawn from the
// world's seed and the region's number alone, so that the rest of the world stays as the seed
// gives it.
inline std::array<float, kFaiths> regionFaiths(uint32_t seed, int number)
{
    Rng rng((uint64_t(seed) << 32) ^ uint64_t(uint32_t(number)) ^ 0xFA17ull);
    const int main = int(rng.below(kNoFaith));
    int second = int(rng.below(kNoFaith - 1));
    second += second >= main ? 1 : 0;
    int third = int(rng.below(kNoFaith - 2));
    for (const int taken : {std::min(main, second), std::max(main, second)})
        third += third >= taken ? 1 : 0;
    const int parts[3] = {rng.range(13, 64), rng.range(5, 26), rng.range(8, 38)};   // in 256ths
    std::array<float, kFaiths> share{};
    share[size_t(second)] = float(parts[0]) / 256.0f;
    share[size_t(third)] = float(parts[1]) / 256.0f;
    share[kNoFaith] = float(parts[2]) / 256.0f;
    share[size_t(main)] = float(256 - parts[0] - parts[1] - parts[2]) / 256.0f;
    return share;
}

// REGIONRELIGIONS of every region: the faiths its people hold, by the faith's number.
inline std::string regionFaithSections(const World& w)
{
    const NearestRounding rounding;
    std::string out;
    for (const RegionPlan& rp : w.regions) {
        writeSectionHeaderLine(out, "REGIONRELIGIONS", rp.number);
        const std::array<float, kFaiths> share = regionFaiths(w.params.seed, rp.number);
        for (long f = 0; f < kFaiths; ++f) {
            float value = share[size_t(f)];
            if (value > 0.0f)
                writeRow(out, kSecRegionReligions, &f, value);
        }
    }
    return out;
}

// Every section of the bundled UNITS file, in file order: the hand-kept types, then each
// group the generator adds.
inline std::vector<UnitSection> bundledUnitSections()
{
    std::vector<UnitSection> sections = handKeptUnitSections();
    addMechanismUnitRows(sections);
    addFacilityRuleColumns(sections);
    giveTypesValueAndWeight(sections);
    spreadUnitFiguresOverElements(sections);
    return sections;
}

// Unit type numbers of the starting forces (data/INI/UNITS.CSV).
constexpr int kRifles = 100, kMotorRifles = 110, kArmour = 200, kFighters = 300, kFrigate = 400, kSubmarine = 410;
constexpr int kAirfield = 21801, kDockyard = 21802, kResearchInstitute = 21211;

// The water hex nearest to (x, y), searched ring by ring; (-1, -1) when there is none. Hex
// (0, 0) stands for "no hex" and is never chosen.
inline std::pair<int, int> nearestWater(const World& w, int x, int y)
{
    const Params& p = w.params;
    for (int radius = 1; radius < std::max(p.width, p.height); ++radius)
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != radius)
                    continue;
                int nx = x + dx;
                const int ny = y + dy;
                if (p.wrap)
                    nx = (nx % p.width + p.width) % p.width;
                if (nx < 0 || nx >= p.width || ny < 0 || ny >= p.height || (nx == 0 && ny == 0))
                    continue;
                if (isWater(w.hexes[size_t(w.hexIndex(nx, ny))].terrainType()))
                    return {nx, ny};
            }
    return {-1, -1};
}

// The land hex of region `own` nearest its capital that has a neighbour for which `fits`
// holds; (-1, -1) when there is none. Hex (0, 0) stands for "no hex" and is never chosen.
template <class Fits>
std::pair<int, int> nearestLandHexBeside(const World& w, const RegionPlan& own, Fits fits)
{
    const Params& p = w.params;
    std::pair<int, int> best{-1, -1};
    int bestDistance = 1 << 30;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Hex& h = w.hexes[size_t(w.hexIndex(x, y))];
            if (h.owner != own.number || isWater(h.terrainType()) || (x == 0 && y == 0))
                continue;
            bool beside = false;
            for (int i = 0; i < 6 && !beside; ++i) {
                int nx = 0, ny = 0;
                beside = neighbour(p, x, y, i, nx, ny) && fits(w.hexes[size_t(w.hexIndex(nx, ny))]);
            }
            const int d = hexDistance(p, x, y, own.capitalX, own.capitalY);
            if (beside && d < bestDistance) {
                bestDistance = d;
                best = {x, y};
            }
        }
    return best;
}

// The hex of region `own` on its border with region `other` that lies nearest its capital:
// land of its own with a land neighbour of the other's; (-1, -1) when they share no border.
inline std::pair<int, int> borderHex(const World& w, const RegionPlan& own, int other)
{
    return nearestLandHexBeside(w, own, [other](const Hex& n) { return n.owner == other && !isWater(n.terrainType()); });
}

// The region's land hex on the coast (a water neighbour) nearest its capital; (-1, -1) for a
// region without a coast.
inline std::pair<int, int> coastHex(const World& w, const RegionPlan& own)
{
    return nearestLandHexBeside(w, own, [](const Hex& n) { return isWater(n.terrainType()); });
}

// The larger regions: the half of the world's regions with the most people (the first by
// number among equals).
inline bool largerRegion(const World& w, const RegionPlan& rp)
{
    size_t more = 0;
    for (const RegionPlan& other : w.regions)
        if (other.populationM > rp.populationM || (other.populationM == rp.populationM && other.number < rp.number))
            ++more;
    return more < (w.regions.size() + 1) / 2;
}

// The level of a region's starting bases (their items): a larger region's bases are built up
// far enough that the world community's design offers of their branch can reach it (a
// region's build points of a branch must pass 1 + 5 x its subsidy rating, which rises
// toward 1 as the game goes on).
constexpr int kLargerBaseLevel = 8;

// The starting forces (section OOB, one per region, under its number): land units and
// aircraft in the region's towns, ships on the water nearest to them; before them the
// structures: the main airfield at each capital, the naval dockyard on the coast nearest it,
// and in the larger regions a research institute at the capital. A row is the type, the hex,
// a place name, the number of units it stands for, edits, serial, name, battle byte,
// experience, readiness, a byte, items, full items, work left and heading; items 0 take the
// type's full strength.
inline std::string forcesSection(const World& w)
{
    std::string out;
    constexpr int kLand[] = {kRifles, kRifles, kMotorRifles, kArmour, kFighters};
    constexpr int kSea[] = {kFrigate, kSubmarine};
    // The structures first, under no owner: each belongs to the owner of its hex. Every
    // region has its main airfield at the capital, where it builds land and air units, and a
    // region with a coast its dockyard, where it builds ships; a larger region's are built up
    // further, and it studies at a research institute of the same level from the start.
    writeSectionHeaderLine(out, "OOB", 0);
    auto structure = [&out](int type, int x, int y, int level) {
        const std::string items = std::to_string(level);
        out += std::to_string(type) + ", " + std::to_string(x) + ", " + std::to_string(y) + ", \"\", 1, 0, 0, \"\", 0, 0.5, 0.8, 0, " +
               items + ", " + items + ", 0, 0, \r\n";
    };
    // A dockyard on a hex where no town stands is the hex's base itself (slot 6): a unit is
    // built only where the hex's base stands, in its slots; it is written with the region's
    // settlements.
    auto townAt = [](const RegionPlan& rp, int x, int y) {
        return std::any_of(rp.towns.begin(), rp.towns.end(), [x, y](const Town& t) { return t.x == x && t.y == y; });
    };
    auto loneDockyard = [&](const RegionPlan& rp) {
        const auto [cx, cy] = coastHex(w, rp);
        return cx >= 0 && !rp.towns.empty() && !townAt(rp, cx, cy);
    };
    for (const RegionPlan& rp : w.regions) {
        const int level = largerRegion(w, rp) ? kLargerBaseLevel : 1;
        structure(kAirfield, rp.capitalX, rp.capitalY, level);
        if (const auto [cx, cy] = coastHex(w, rp); cx >= 0 && !loneDockyard(rp))
            structure(kDockyard, cx, cy, level);
        if (level > 1)
            structure(kResearchInstitute, rp.capitalX, rp.capitalY, level);
    }
    for (const RegionPlan& rp : w.regions) {
        if (rp.towns.empty())
            continue;
        writeSectionHeaderLine(out, "OOB", rp.number);
        auto row = [&](int type, int x, int y) {
            out += std::to_string(type) + ", " + std::to_string(x) + ", " + std::to_string(y) +
                   ", \"\", 1, 0, 0, \"\", 0, 0.5, 0.8, 0, 0, 0, 0, 0, \r\n";
        };
        const int seaUnits = std::max(1, w.params.unitsPerRegion * 2 / 7);
        // The two rivals keep field armies beyond a peacetime garrison, the first a larger one
        // than its neighbour: a computer player answers a front only with land units that are
        // free, so a region of five land units has spent its army on the first alarm.
        const auto [rivalA, rivalB] = rivals(w);
        const int landUnits = w.params.unitsPerRegion - seaUnits + (rp.number == rivalA ? 12 : rp.number == rivalB ? 7 : 0);
        // The two rivals each hold a border post of three land units facing the other, so
        // that each sees the other's forces from the start.
        const int rival = rp.number == rivalA ? rivalB : rp.number == rivalB ? rivalA : 0;
        const auto [postX, postY] = rival != 0 ? borderHex(w, rp, rival) : std::pair<int, int>{-1, -1};
        for (int i = 0; i < landUnits; ++i) {
            const Town& town = rp.towns[size_t(i) % rp.towns.size()];
            if (postX >= 0 && i < 3)
                row(kLand[i % 5], postX, postY);
            else
                row(kLand[i % 5], town.x, town.y);
        }
        for (int i = 0; i < seaUnits; ++i) {
            const Town& town = rp.towns[size_t(i) % rp.towns.size()];
            const auto [sx, sy] = nearestWater(w, town.x, town.y);
            if (sx >= 0)
                row(kSea[i % 2], sx, sy);
        }
        // Every town is a settlement standing on the map (slot 6, the hex's structure), one
        // item strong (the source of its supply); the game sizes it by its people at the start.
        writeSectionHeaderLine(out, "OOF", rp.number);
        for (const Town& town : rp.towns)
            out += std::to_string(town.capital ? kUnitTypeCapital : kUnitTypeCityFirst) + ", " +
                   std::to_string(town.x) + ", " + std::to_string(town.y) +
                   ", \"\", 1, 0, 0, \"\", 6, 0.5, 0.8, 0, 1, 1, 0, 0, \r\n";
        if (loneDockyard(rp)) {
            const auto [cx, cy] = coastHex(w, rp);
            const std::string items = std::to_string(largerRegion(w, rp) ? kLargerBaseLevel : 1);
            out += std::to_string(kDockyard) + ", " + std::to_string(cx) + ", " + std::to_string(cy) +
                   ", \"\", 1, 0, 0, \"\", 6, 0.5, 0.8, 0, " + items + ", " + items + ", 0, 0, \r\n";
        }
    }
    return out;
}

// A few scheduled events (section SEVENTS) for a world of at least six regions.
inline std::string eventSection(const World& w)
{
    const NearestRounding rounding;
    std::string out;
    if (w.regions.size() < 6)
        return out;
    writeSectionHeaderLine(out, "SEVENTS", 0);
    auto row = [&out](uint32_t minute, uint32_t kind, int main, int subject, float q0, int object = 0, int p0 = 0) {
        ScenarioEvent e{};
        e.dueMinute = minute;
        e.kind = kind;
        e.mainParameter = main;
        e.subject = subject;
        e.object = object;
        e.p[0] = p0;
        e.q[0] = q0;
        writeRow(out, kSecSEvents, nullptr, e);
    };
    constexpr uint32_t day = 1440;
    row(2 * day, 1, 901, 0, 0.0f);                         // the world congress opens
    row(10 * day, 15, 0, w.regions[2].number, 2.5e9f);     // a windfall for one treasury
    row(20 * day, 4, 0, w.regions[0].number, 0.0f, w.regions[1].number);   // two neighbours ally
    row(30 * day, 13, 4, w.regions[4].number, 0.0f);       // a region raises its readiness
    // Two regions sign a trade agreement, each toward the other.
    row(40 * day, 5, kTreatyTrade, w.regions[2].number, 0.0f, w.regions[3].number, 1);
    row(45 * day, 1, 902, w.regions[5].number, 0.0f);      // harvest report
    return out;
}

// REGIONTEXT rows of the localised text file: region number, name, short name, adjective.
inline std::string regionTextSection(const World& w)
{
    const NearestRounding rounding;
    std::string out;
    writeSectionHeaderLine(out, "REGIONTEXT", 0);
    for (const RegionPlan& rp : w.regions) {
        RegionTextEntry entry{};
        entry.texts[0] = newRecordText(rp.name);
        entry.texts[1] = newRecordText(rp.shortName);
        entry.texts[2] = newRecordText(rp.adjective);
        const long number = rp.number;
        writeRow(out, kSecRegionText, &number, entry);
        for (TextHandle& h : entry.texts)
            freeRecordText(h);
    }
    return out;
}

// ---- the files of a generated world ----

// The day the bundled world starts; map files are stamped with it instead of the clock, so
// one seed always gives the same bytes.
inline constexpr int kStartYear = 2031, kStartMonth = 3, kStartDay = 1;

inline bool writeText(const std::string& gamePath, const std::string& text)
{
    const plat::ConstBuffer b{reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    if (!plat::writeFileReplacing(gamePath, &b, 1)) {
        std::fprintf(stderr, "worldgen: cannot write %s\n", gamePath.c_str());
        return false;
    }
    return true;
}

// Writes MAPS\<name>.MAPX through the game's own map writer, then replaces the writer's
// clock stamp with the start date.
inline bool writeMap(const World& g, const std::string& name)
{
    ::World world;
    world.allocateForMap();
    MapHeader& h = world.header;
    h.width = g.params.width;
    h.height = g.params.height;
    h.hexCount = g.params.width * g.params.height;
    h.flags = g.params.wrap ? 0x2u : 0u;
    h.mapScale = g.params.hexSizeKm;
    h.mapScaleF = float(g.params.hexSizeKm);
    std::snprintf(h.imageryName, sizeof h.imageryName, "%s", name.c_str());
    std::snprintf(h.includeFile, sizeof h.includeFile, "%s", "AllLoad");
    world.hexes = g.hexes;
    for (size_t i = 0; i < world.hexes.size(); ++i)
        if (!g.hexTexts[i].empty())
            world.hexes[i].text = newRecordText(g.hexTexts[i]);
    if (failed(saveMap(world, name.c_str()))) {
        std::fprintf(stderr, "worldgen: cannot write the map %s\n", name.c_str());
        return false;
    }
    const std::string path = "MAPS\\" + name + ".MAPX";
    auto bytes = plat::readFile(path);
    if (!bytes || bytes->size() < 44)
        return false;
    GameDate start{};
    start.year = kStartYear;
    start.month = kStartMonth;
    start.day = kStartDay;
    dateToDayNumber(start);
    uint8_t stamp[12]{};
    static_assert(sizeof(GameDate) == sizeof stamp);
    std::memcpy(stamp, &start, sizeof stamp);
    std::memcpy(bytes->data() + 32, stamp, sizeof stamp);
    const plat::ConstBuffer b{bytes->data(), bytes->size()};
    return plat::writeFileReplacing(path, &b, 1);
}

// CONTINENTS: each continent's number, name and the hex its name is shown at.
inline std::string continentSection(const Continents& c)
{
    std::string out;
    if (c.entries.empty())
        return out;
    writeSectionHeaderLine(out, "CONTINENTS", 0);
    for (const Continents::Entry& e : c.entries) {
        ContinentEntry entry{};
        entry.name = newRecordText(e.name);
        entry.labelX = int16_t(e.labelX);
        entry.labelY = int16_t(e.labelY);
        const long number = e.number;
        writeRow(out, kSecContinents, &number, entry);
        freeRecordText(entry.name);
    }
    return out;
}

// The set-up keys, the rules include, the map and the region sections of a scenario.
inline std::string scenarioText(const World& g, const std::string& title, const std::string& map, bool events)
{
    std::string s;
    s += "// " + title + ": generated by worldgen (seed " + std::to_string(g.params.seed) + ", " +
         std::to_string(g.params.width) + " x " + std::to_string(g.params.height) + " hexes, " +
         std::to_string(g.regions.size()) + " regions). Run worldgen again rather than editing by hand.\r\n";
    // Comments stand up here, among the set-up keys: inside a positional section a comment
    // line would be read as a row.
    s += "// Game set-up: these keys come first, before any section header.\r\n"
         "// CONTINENTS: continent number (1..15), its name, and the hex (x, y) its name is shown at.\r\n"
         "// CVP: one section per region, its number on the header line; region 0 is the world\r\n"
         "//   entity, whose gdpc stands in for a region that has none. refpopulation is in\r\n"
         "//   millions; worldavail and armsavail are region letters (\"A\" = group A);\r\n"
         "//   continentnum is the continent its capital stands on (0: none).\r\n"
         "// REGIONPRODUCTS: product number (0..10, the order of the world-market products), then\r\n"
         "//   the starting stock, a fixed further demand per day (industry), a fixed further\r\n"
         "//   use per day (other consumers), and the units of each product 0..10 its industry\r\n"
         "//   uses to make one unit of it.\r\n"
         "// REGIONSOCIALS: social service number (0..7), then its cost factor (0..1).\r\n"
         "// REGIONRELIGIONS: faith number (0..11, the \"religions\" words), then its share of the\r\n"
         "//   region's people (0..1).\r\n"
         "// CVPREL: under the owner's region number: other region, treaty kind (0 none, -1 war),\r\n"
         "//   then the owner's trust, regard and grievance toward the other.\r\n"
         "// OOB: the starting forces of the region whose number the header gives: unit type, hex\r\n"
         "//   x and y, place name, units the row stands for, edits, serial, name, battle byte,\r\n"
         "//   experience, readiness, a byte, items (0: full strength), full items, work left, heading.\r\n"
         "// OOF: the region's settlements on the map, and its dockyard where no town stands (the\r\n"
         "//   hex's base), in the columns of OOB with the slot (6) in place of the battle byte.\r\n"
         "// SEVENTS: minute after the start (hex), spread (hex), kind (hex), main parameter,\r\n"
         "//   subject region, object region, five condition bits, p0..p3, q0..q3.\r\n";
    s += "startymd:\t" + std::to_string(kStartYear) + ", " + std::to_string(kStartMonth) + ", " +
         std::to_string(kStartDay) + ", \r\n";
    s += "difficulty:\t2, 2, 2, \r\n";
    s += "resources:\t2, \r\n";
    s += "initialfunds:\t2, \r\n";
    // A game of three years, won by the region with the best standing at home and abroad.
    s += "svictorycond:\t4, \r\n";
    s += "gamelength:\t36, \r\n";
    // The goal of the headquarters race, for a game played to that condition (2).
    const std::pair<int, int> goal = raceGoalHex(g);
    s += "victoryhex:\t" + std::to_string(goal.first) + ", " + std::to_string(goal.second) + ", \r\n";
    s += "aistance:\t0, \r\n";
    s += "relationseffect:\t0, \r\n";
    s += "randomevents:\t1, \r\n";
    s += "fogofwar:\t1, \r\n";
    s += "wmduse:\t0, \r\n";
    s += "inclfile:\t\"AllLoad\", \r\n";
    s += "playsetfile:\t\"DEFAULT\", \r\n";
    s += "// The rules every game of this world reads.\r\n";
    s += "#include AllLoad.INI INI\\ 0\r\n";
    writeSectionHeaderLine(s, "MAP", 0);
    s += "mapfile\t\"" + map + "\", \r\n";
    s += continentSection(continents(g));
    s += regionSections(g);
    s += regionFaithSections(g);
    if (events) {
        s += forcesSection(g);
        s += eventSection(g);
    }
    // The end marker closes the last positional section before the file's closing line break,
    // which would otherwise be read as one more (empty) row.
    writeSectionHeaderLine(s, "END", 0);
    writeFileEnd(s);
    return s;
}

inline std::string localTextFile(const World& g)
{
    std::string s = "// Region names of the bundled world, written by worldgen: region number, full name,\r\n"
                    "// short name, adjective.\r\n";
    s += regionTextSection(g);
    writeSectionHeaderLine(s, "END", 0);
    writeFileEnd(s);
    return s;
}


// Writes a generated world into the game folder: MAPS\<mapName>.MAPX and the scenario
// SCENARIOQV\<title>.Scenario; the bundled world also writes the map editor's scenario
// "Gaiaworld - No Units", the same scenario for network games (MULTIPLAYERQV) and the
// localised region texts.
// INI\DEFENCE.CSV: the world's four defence class masks (land, air, sea, missiles) and the
// defence fields of the facility types that defend a region, as the defence department's
// facility list reads them. A row of UNITDEFENCE is the type number, its defence class bits
// (bit 2: a defence facility), its zone byte Z (0: part of the region's defence network), its
// area cover A (hexes), its point defence D and its defence mask (the classes its area cover
// works against, as bits of the class masks). Nothing in the simulation reads these.
inline std::string defenceSections()
{
    struct Defence {
        int type;
        int zone, area, point, mask;
        const char* what;
    };
    // The seat of government holds its own hex; the main airfield covers the air and missile
    // approaches around it and holds its hex; the naval dockyard holds its harbour.
    constexpr Defence kDefences[] = {
        {21800, 0, 0, 6, 0x0, "Seat of Government"},
        {21801, 0, 3, 4, 0xA, "Strategic Airfield"},
        {21802, 0, 0, 5, 0x0, "Naval Dockyard"},
    };
    std::string out = "// DEFENCE: written by tools/worldgen (defenceSections); do not edit by hand.\r\n"
                      "// DEFCLASSES: the defence class masks of land, air, sea and missiles.\r\n"
                      "// UNITDEFENCE: type, defence class bits, zone Z, area cover A, point defence D, defence mask.\r\n";
    writeSectionHeaderLine(out, "DEFCLASSES", 0);
    out += "0x1, 0x2, 0x4, 0x8, \r\n";
    writeSectionHeaderLine(out, "END", 0);
    writeSectionHeaderLine(out, "UNITDEFENCE", 0);
    for (const Defence& d : kDefences)
        out += std::to_string(d.type) + ", 4, " + std::to_string(d.zone) + ", " + std::to_string(d.area) + ", " +
               std::to_string(d.point) + ", " + std::to_string(d.mask) + ", \r\n";
    writeSectionHeaderLine(out, "END", 0);
    return out;
}

// The maps and scenarios writeWorldFiles writes, as game paths.
inline std::vector<std::string> mapAndScenarioFiles(const std::string& title, const std::string& mapName, bool bundled)
{
    std::vector<std::string> files{"MAPS\\" + mapName + ".MAPX", "SCENARIOQV\\" + title + ".Scenario"};
    if (bundled)
        files.insert(files.end(), {"SCENARIOQV\\Gaiaworld - No Units.Scenario", "MULTIPLAYERQV\\" + title + ".Scenario"});
    return files;
}

inline bool writeWorldFiles(const World& g, const std::string& title, const std::string& mapName, bool bundled)
{
    const NearestRounding rounding;
    plat::makeFolder("MAPS");
    plat::makeFolder("SCENARIOQV");
    if (!writeMap(g, mapName))
        return false;
    if (!writeText("SCENARIOQV\\" + title + ".Scenario", scenarioText(g, title, mapName, true)))
        return false;
    if (!bundled)
        return true;
    if (!writeText("SCENARIOQV\\Gaiaworld - No Units.Scenario", scenarioText(g, "Gaiaworld - No Units", mapName, false)))
        return false;
    // The network games' scenario folder offers the same world.
    plat::makeFolder("MULTIPLAYERQV");
    if (!writeText("MULTIPLAYERQV\\" + title + ".Scenario", scenarioText(g, title, mapName, true)))
        return false;
    plat::makeFolder("INI");
    if (!writeText("INI\\DEFENCE.CSV", defenceSections()))
        return false;
    plat::makeFolder("Localize\\LOCALEN");
    if (!writeText("Localize\\LOCALEN\\LocalText.CSV", localTextFile(g)))
        return false;
    // The rules' rows the bundled world's games read.
    plat::makeFolder("INI");
    return writeText("INI\\UNITS.CSV", unitsFileText(bundledUnitSections()) + rawProductionRows()) &&
           writeText("INI\\ORDERS.CSV", ordersFileText()) && writeText("INI\\TTR.CSV", technologiesFileText());
}

} // namespace worldgen
