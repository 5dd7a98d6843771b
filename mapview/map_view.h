// The 3-D hex map view: the camera over the map (view origin, zoom and its limits, tilt and
// the projection), the part of the map in view, the conversions between hexes, map points
// and screen points, the map box panel that takes the mouse over the map, and the frame's
// map drawing with its layers.
//
// Map units: a hex column is 18 units wide and a row 22 high, odd columns sit 11 units lower,
// map y grows downward. The scene uses the same x and y turned over (scene y = world height
// - map y) and lies in the plane z = 0.
#pragma once
#include <cstdint>

#include "core/lists.h"
#include "display/matrix_stack.h"
#include "display/panel.h"
#include "platform/gpu.h"

class Cobjects;

constexpr float kPi = 3.14159265f;
constexpr float kHexColumnUnits = 18.0f;
constexpr float kHexRowUnits = 22.0f;

// The centre of a hex in map units.
inline float hexCentreX(int32_t column) { return float(column) * 18.0f + 12.0f; }
inline float hexCentreY(int32_t column, int32_t row) { return float(row) * 22.0f + ((column & 1) != 0 ? 11.0f : 0.0f); }

// The packed hex a map point falls on, on a map of width x height hexes. With validate, a
// point off the map gives 0 (no hex), and on a map that wraps east-west the column is taken
// round the world; without it the raw column and row are packed.
uint32_t mapPointToHex(float x, float y, int32_t width, int32_t height, bool wraps, bool validate = true);

struct MapView {
    // The map point at the top-left corner of the map rectangle.
    float cameraX = 0.0f, cameraY = 0.0f;
    // The part of the map the view can show, widened for tilt (map units).
    float visibleLeft = 0.0f, visibleRight = 0.0f, visibleTop = 0.0f, visibleBottom = 0.0f;
    // The world's size in map units (0 until a map is loaded).
    float worldWidth = 0.0f, worldHeight = 0.0f;
    // Map units per pixel of the map's overview picture.
    float unitsPerPixelX = 0.0f, unitsPerPixelY = 0.0f;
    // The map box on the screen (pixels).
    plat::Rect mapRect;
    // The camera's target: x, and the height above the world's bottom shortened by the tilt.
    float centreX = 0.0f, centreHeight = 0.0f;
    float tilt = 0.0f;          // degrees
    float tiltRadians = 0.0f;
    float eyeHeight = 0.0f;     // distance of the map plane from the eye
    float cameraDistance = 0.0f;
    float fieldOfView = 0.7853982f;
    Matrix viewMatrix;
    Matrix projectionMatrix;

    // The mouse over the map.
    bool dragging = false;      // drag scrolling (right or middle button)
    bool captured = false;      // the cursor is confined to the map
    int32_t dragAnchorX = 0, dragAnchorY = 0;
    bool dragged = false;       // moved since the press
    bool banding = false;       // band selection
    bool orderPreview = false;
    // The unit type whose units the overlays highlight in the map editor (0 none; in a game,
    // the type being placed), and how far the highlight reaches there: 0 the cursor hex's
    // area and owner, 1 its area, 2 and more everywhere.
    int32_t placementPreviewType = 0;
    int32_t highlightScope = 0;
    // The product whose resource levels the resource overlay shows (its number + 1; 0 the
    // hexes' people).
    int32_t resourceOverlay = 0;
    float pressX = 0.0f, pressY = 0.0f;   // map point of the left press
    float bandX = 0.0f, bandY = 0.0f;
    bool passThrough = false;   // the next click passes through to the map

    // Hexes in view: first column and row, and the exclusive ends.
    int16_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;

    // Map units per screen pixel: a larger zoom shows more of the map.
    float minZoom = 0.06f, maxZoom = 40.0f, zoom = 1.0f;
    float wheelZoom = 0.0f;     // wheel units still to turn into zoom
    float zoomTarget = 0.0f;    // 0: no zoom animation

    CLListHead effects;         // map effects, appended under the world's effects lock

    plat::Rect minimapRect;     // the minimap picture on the screen (pixels)
    // The view rectangle in the minimap (relative to the picture) and its drag.
    int32_t minimapMarkerWidth = 0, minimapMarkerHeight = 0;
    bool minimapDragging = false;
    int32_t minimapAnchorX = 0, minimapAnchorY = 0;
    // [0] the minimap must be drawn again, [1] the map moved (a redraw is due).
    uint32_t redrawRequests[2] = {};
    int32_t minimapMarkerX = 0, minimapMarkerY = 0;
    float minimapPixelsPerHexX = 0.0f, minimapPixelsPerHexY = 0.0f;

    // The loaded map's size in hexes and whether it wraps east-west.
    int32_t mapColumns = 0, mapRows = 0;
    bool wraps = false;
    // The frame driver's own state: the zoom of the previous frame and its time.
    float previousZoom = -1.0f;
    uint32_t previousFrameTime = 0;

    // A map was loaded: the world's extent from its size in hexes (and the wrap flag of the
    // world's map header), the view centred, the zoom back to 1 within its limits.
    void updateWorldExtent(int32_t width, int32_t height);
    // Per-hex value arrays of the map layers, made again after every map load. No layer reads
    // such arrays, so none is kept: the call is where a layer that needs them would size them.
    void hexValueArrays(uint32_t hexCount);
    // Zoom limits from the options and the map's size against the map rectangle.
    void updateZoomLimits();
    // Sets the zoom within its limits (and, with automatic pitch, the tilt from it).
    void setZoom(float value);
    // The camera for the map box widget's rectangle; nothing in the menus or while the
    // window is inactive.
    void setupCamera();
    // The camera maths for a map rectangle: zoom limits, clamp, projection and camera
    // distance (setupCamera without its conditions and device work).
    void setViewport(const plat::Rect& rect);
    // Moves the view so that the hex is at the centre of the map rectangle.
    void centreOnHex(uint32_t packedHex);
    void centreOnHex(int32_t x, int32_t y);
    // Keeps the view on the map (wrapping east-west when the map does) and works out the
    // visible area and hex range.
    void clampCamera();
    // The packed hex under a map point (validated; 0 for none).
    uint32_t hexAt(float mapX, float mapY) const;
    // The scene transform of the camera: the tilt rotation, then the move to the eye.
    Matrix cameraTransform() const;
    // The map point under a screen point (window pixels); false when the ray misses the map
    // plane.
    bool pickMapPoint(int32_t x, int32_t y, float& mapX, float& mapY) const;
    // The packed hex under a screen point; 0 for none.
    uint32_t pickHex(int32_t x, int32_t y) const;
    // The screen point (window pixels) a map point is drawn at; false behind the eye.
    bool mapPointToScreen(float mapX, float mapY, float& x, float& y) const;
    // Confines the cursor to the map box while a button is held over it.
    void captureMouse(bool on);
    // Turns a wheel delta (120 a notch) into pending zoom; Shift turns ten times as fast.
    void addWheelZoom(int32_t delta, bool shift);
    // Keyboard scrolling: the arrow keys (and the keypad's 2, 4, 6, 8) move the view a
    // step; true when the key was one of them.
    bool scrollByKey(uint32_t key);
    // The minimap: its picture's place from the widget, and the view rectangle from the
    // visible area (at least a pixel in from the top-left corner, inside the picture).
    void updateMinimapRect();
    // A click on the minimap at a window point: the view centred there (and kept on the map).
    void centreOnMinimapPoint(int32_t x, int32_t y);
    // The view rectangle dragged by pixels of the minimap: the view follows.
    void dragMinimapRect(int32_t dx, int32_t dy);
    // Draws the map for the frame (map editor and running game).
    void draw();
    // Advances the zoom animation and the wheel zoom by dt milliseconds.
    void stepZoom(uint32_t dt, bool ctrl, bool mouseOverMap, int32_t mouseX, int32_t mouseY);
};

// The map view of the running game.
MapView& theMapView();

// The map box: the panel of the map. Its widget covers the map on the game screen; the
// mouse over it scrolls, zooms and picks hexes.
class CHmapbox : public CHap {
public:
    CHmapbox();
    ~CHmapbox() override;
    int onMessage(uint32_t state, uint32_t state2, int32_t id, int32_t message, uint32_t wParam, int32_t lParam,
                  int32_t extra, Cobjects* widget, int32_t zero) override;
};

// The map box panel (made and registered on first use; the panel registry's release deletes
// it with its widget).
CHmapbox& mapBoxPanel();
// Makes the map area widget for a rectangle (relative to the parent) under the parent,
// owned by the map box panel, and makes it the interaction state's map area widget. A
// widget made before is taken away first. Returns the widget.
Cobjects* createMapAreaWidget(const plat::Rect& rect, Cobjects* parent);
// Takes the map area widget away (the game screen goes).
void releaseMapAreaWidget();
// Ends the map's holds whose buttons are up (MK_ bits of the buttons still down): a drag
// scroll without the right or middle button (the cursor shown again); with no button down,
// the map's hold on the cursor, a band being drawn and the minimap's drag. Their own
// releases end them as well; this ends those whose release reached nobody.
void endMapHolds(uint32_t buttons);
// What the screens paint over the map (given the map's rectangle): the map area widget
// paints it every frame in its place in the screen's tree, so that it lies over the map and
// under every widget and popup drawn after the map.
using MapOverlayPainter = void (*)(const plat::Rect& mapArea);
void setMapOverlayPainter(MapOverlayPainter painter);

// The minimap's panels: the picture takes clicks (the view moves there) and the wheel; the
// view rectangle is dragged.
class CHminimap : public CHap {
public:
    int onMessage(uint32_t state, uint32_t state2, int32_t id, int32_t message, uint32_t wParam, int32_t lParam,
                  int32_t extra, Cobjects* widget, int32_t zero) override;
};
class CHminimaprect : public CHap {
public:
    int onMessage(uint32_t state, uint32_t state2, int32_t id, int32_t message, uint32_t wParam, int32_t lParam,
                  int32_t extra, Cobjects* widget, int32_t zero) override;
};

// Makes the minimap's picture and view rectangle on the first call (kept for the run); then
// takes the picture out of the container it sat in and, with a container, puts it there,
// sized to the world's proportions and centred, and places the view rectangle.
void createMinimapWidgets(Cobjects* container = nullptr);
// Ends a drag of the minimap's view rectangle: the cursor is no longer confined to the
// minimap.
void endMinimapDrag();
// The owner draw of the minimap's holder widget: the picture moves into the holder, and the
// view rectangle follows the view when the map moved.
void minimapOwnerDraw(Cobjects& holder);
