// The screens of the program's shell: the desktop and its full-display boxes (start, menu,
// lobby, game, map editor), the screen cache, the main menu, the game screen with its bars
// laid out around the map, and the resets of the screens between games.
#pragma once
#include <cstdint>
#include <string>

class CHap;
class Cobjects;

// The desktop: the root widget sized to the display and one box per shell screen. The root
// belongs to the code-made panel "DESKTOP", whose boxes are named "START", "MENU", "LOBBY",
// "GAME" and "EDITOR", so that a screen file may name one as its default parent.
struct DesktopBoxes {
    CHap* panel = nullptr;
    Cobjects* root = nullptr;
    Cobjects* start = nullptr;
    Cobjects* menu = nullptr;
    Cobjects* lobby = nullptr;
    Cobjects* game = nullptr;
    Cobjects* editor = nullptr;
    // Hosts inside the game and editor boxes (a shown screen takes its host's place whole):
    // the map area, the bottom bar (or the editor's menu) and the title bar, in drawing order.
    Cobjects* gameMap = nullptr;
    Cobjects* gameBar = nullptr;
    Cobjects* gameTitle = nullptr;
    Cobjects* gameTools = nullptr;      // the map's camera and turn buttons, at the map's top left
    Cobjects* gameTutorial = nullptr;   // the tutorial's panel, over the rest (clicks pass beside it)
    Cobjects* editorMap = nullptr;
    Cobjects* editorBar = nullptr;
    Cobjects* editorTitle = nullptr;
};
DesktopBoxes& desktop();

// Makes the box current: the frame draws it and popups open over it. None for no box.
void makeCurrentScreen(Cobjects* box);

// The screen cache: the file of the screen folder that holds the start screen, read first.
constexpr const char* kScreenCacheName = "HAPCACHE";
// Builds the desktop once, reads the screen cache, keeps "TOOLTIP" as the tooltip screen and
// asks for a full redraw.
void buildScreenCache();
// Shows a screen into the box unless its file names a default parent of its own; nothing
// before the desktop is built (a program without the screens).
CHap* showScreenIn(const char* name, int32_t value, Cobjects* box);
// The start screen: "FRAME" in the start box with the main menu page "MNU_MAIN". The name of
// the one of them that no screen file defines; "" when both show.
std::string showStartScreen();
// The menus of the running map editor ("ME_MAIN" and "TITLEBAR") with the map laid out.
void showMainMenu();
// The game screen: "GAM_MAIN", "TITLEBAR" and "CHAT" over the map.
void showGameScreen();
// Fits the bottom bar and the title bar to the window and the map area between them.
void layoutMapScreen();
// Fits a bar screen (a clear root holding its bar) to a width: the root and the bar take the
// width, and each of the bar's widgets keeps its side: one on the left half stays, one on the
// right half moves with the right edge, one about the middle stays centred. Again for the
// same width it changes nothing.
void fitBarToWidth(Cobjects* root, int32_t width);
// Pictures of the game screens that belong to one game (the background, the overview tiles).
void releaseScreenGraphics();
// Pauses without notice and clears the selection and popup state of the screens.
void resetScreenState();
// Takes every shell screen off the desktop (the panels stay registered for the next show).
void clearDesktop();
// Deletes the desktop and its boxes (at shutdown, before the panels go).
void releaseDesktop();
