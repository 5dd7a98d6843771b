// The map's ground kept between frames: the terrain, grid and borders (and the hexes'
// overlay squares when nothing comes between), drawn once into the back buffer, are copied into a texture when a second frame would draw them alike; while
// nothing they show changes, later frames put that copy back in one quad in place of
// thousands of blended hex quads.
//
// While the view scrolls with no tilt (the ground then moves on the screen as a whole), the
// kept copy is put back moved by the whole pixels the camera went, and only the strips it
// leaves uncovered are drawn; the ground so drawn stands for a camera within half a pixel of
// the true one, and the first frame that stands still draws it in full again.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "mapview/map_frame.h"

class Display;
class Texture;
struct GameOptions;
struct MapView;

class GroundCache {
public:
    // Whether this frame's ground is the kept one: true when the copy was put back (the
    // caller draws no ground), false when the caller must draw the ground and then call kept().
    // withSquares: the hexes' overlay squares are part of the ground (nothing is drawn
    // between them and the grid).
    bool restore(Display& d, const MapView& view, const MapFrame& frame, const GameOptions& options,
                 uint32_t groundColour, const Texture* terrainSheet, const Texture* symbolSheet,
                 bool withSquares = false);
    // The ground just drawn: copied when the previous frame drew the same.
    void kept(Display& d);
    // After restore() said no: for a frame that moved the view and changed nothing the kept
    // ground shows, puts the kept copy back moved and has drawGround draw the uncovered
    // strips (drawing limited to each strip), else has it draw the whole ground; keeps the
    // result for the next frame. False (nothing drawn) for a frame alike to the previous one,
    // a tilted view, imagery, or a device that cannot copy: the caller draws and calls kept().
    bool scrolled(Display& d, const MapView& view, const MapFrame& frame, const std::function<void(const MapFrame::HexWindow&)>& drawGround);
    // Forgets the copy (its texture stays for the next one).
    void clear();

private:
    // The kept copy as ground for a moving view: the camera it stands for, what it showed
    // (everything but the camera, and the frame's hexes with their range).
    bool ensureTexture(Display& d);
    void keepImageHexes(const MapFrame& frame, float centreX, float centreY);
    bool sameHexes(const MapFrame& frame, bool withSquares) const;

    // This frame's, as restore() saw it.
    const MapFrame* frame_ = nullptr;
    float centreX_ = 0.0f, centreY_ = 0.0f, tilt_ = 0.0f;
    bool withSquares_ = false;

    std::vector<uint8_t> key_, previous_;
    std::vector<uint8_t> fixed_, previousFixed_, imageFixed_;
    bool moved_ = false;   // the camera's place differs from the previous frame's
    bool imageKept_ = false;
    float imageX_ = 0.0f, imageY_ = 0.0f;
    int32_t imageFirstColumn_ = 0, imageFirstRow_ = 0, imageLastColumn_ = 0, imageLastRow_ = 0;
    std::vector<uint8_t> imageTerrain_, imageUnseen_;
    std::vector<uint16_t> imageOwners_;
    std::vector<MapFrame::Square> imageSquares_;
    bool copied_ = false;
    Texture* texture_ = nullptr;
    const void* device_ = nullptr;
    int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};
