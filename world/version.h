// The program's version, written into logs, saved games and the game set-up.
#pragma once
#include <cstdint>

constexpr int kVersionMajor = 6;
constexpr int kVersionMinor = 5;
constexpr int kVersionBuild = 2;
