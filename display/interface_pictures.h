// The long-lived pictures: the interface sheets, flag sheets and menu pictures made at
// start-up, and the map pictures made for every game.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

class Texture;
struct RegistrySettings;

constexpr int kInterfaceSheets = 11;
constexpr int kFlagSheets = 10;
constexpr int kUnitGroupSheets = 3;
constexpr int kUnitPictureSheets = 2;

struct InterfacePictures {
    Texture* sheets[kInterfaceSheets] = {};
    Texture* flags[kFlagSheets] = {};
    // The unit type pictures: page 1 and page 2 ("GRAPHICS\\UNITPIC1.PNG", "UNITPIC2.PNG").
    Texture* unitPictures[kUnitPictureSheets] = {};
    Texture* cabinet = nullptr;
    Texture* avatar = nullptr;
    Texture* background = nullptr;
    Texture* menu = nullptr;
    // Made anew for every game.
    Texture* hexMask = nullptr;
    Texture* line = nullptr;
    Texture* work = nullptr;
    Texture* terrain = nullptr;
    Texture* unitGroups[kUnitGroupSheets] = {};
    Texture* units = nullptr;
    Texture* effects = nullptr;
};

extern InterfacePictures gPictures;

// The file of interface sheet 0..10 ("GRAPHICS\\DKBITS4.PNG"; sheets 3 and 5 under the
// language folder); empty when a setting would not make a plain file name.
std::string interfaceSheetName(const RegistrySettings& settings, int sheet);

// 0, or the result of the last picture that failed to load during the call.
HRESULT loadInterfaceTextures();
HRESULT loadGameTextures();
// Frees every picture of the table (at exit, before the texture list goes).
void releasePictures();
