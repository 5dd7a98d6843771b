// The map's ground kept between frames: the terrain, grid and borders (and the hexes'
// overlay squares when nothing comes between), drawn once into the back buffer, are copied into a texture when a second frame would draw them alike; while
// nothing they show changes, later frames put that copy back in one quad in place of
// thousands of blended hex quads.
#pragma once
#include <cstdint>
#include <vector>

class Display;
class Texture;
struct GameOptions;
struct MapFrame;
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
    // Forgets the copy (its texture stays for the next one).
    void clear();

private:
    std::vector<uint8_t> key_, previous_;
    bool copied_ = false;
    Texture* texture_ = nullptr;
    const void* device_ = nullptr;
    int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};
