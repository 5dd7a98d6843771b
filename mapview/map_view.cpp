// The map view: extent and zoom limits, the camera and its clamp, hex and map-point
// conversions, picking through the camera, and the keyboard and wheel input of the map.
#include "mapview/map_view.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/app_window.h"
#include "display/interaction.h"
#include "display/map_imagery.h"
#include "display/widget.h"
#include "platform/window.h"
#include "world/game_options.h"
#include "world/session_state.h"
#include "world/world.h"

namespace {

constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 50000.0f;
// 6/11 in single precision: the slope of a hex's slanted sides in the column's left strip.
constexpr float kSideSlope = 0.54545456f;
// Keyboard scrolling moves the view by this many screen pixels a key press (scaled by the
// scroll-speed option), three times the edge scroll's step of a frame.
constexpr float kKeyScrollPixels = 60.0f;

// Whole map units from a float map coordinate: x + 0.5 rounded down, so that a point left of
// or above the map lands in the column or row before the first. A point far beyond any map
// (a ray near the horizon) becomes one far off the map.
int32_t wholeUnits(float v)
{
    constexpr float kFar = 1.0e8f;
    const float w = std::floor(v + 0.5f);
    if (!(w > -kFar && w < kFar))
        return w < 0.0f ? -int32_t(kFar) : int32_t(kFar);
    return int32_t(w);
}

// Division and remainder rounding down (the remainder is never negative).
int32_t floorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int32_t floorMod(int32_t a, int32_t b) { return a - floorDiv(a, b) * b; }

} // namespace

uint32_t mapPointToHex(float x, float y, int32_t width, int32_t height, bool wraps, bool validate)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    const int32_t X = wholeUnits(x), Y = wholeUnits(y);
    int32_t column = floorDiv(X, 18);
    const int32_t rx = floorMod(X, 18);
    const int32_t h = floorDiv(Y, 11), ry = floorMod(Y, 11);
    int32_t p = floorMod(column, 2) != 0 ? -1 : 0;
    if (rx < 6) {
        const bool even = floorMod(p + 1 + h, 2) == 0;
        if (even && (ry == 0 || float(rx) / float(11 - ry) < kSideSlope)) {
            column -= 1;
            p = -1;
        } else if (!even && ry > 0 && float(rx) / float(ry) < kSideSlope) {
            column -= 1;
            p = 0;
        }
    }
    int32_t row = floorDiv(p + 1 + h, 2);
    if (validate) {
        if (row < 0 || row >= height)
            return 0;
        if (!wraps) {
            if (column < 0 || column >= width)
                return 0;
        } else if (width > 0) {
            if (column < 0)
                column = column % width + width;
            if (column >= width)
                column %= width;
        }
    }
    return packHex(column, row);
}

void MapView::updateWorldExtent(int32_t width, int32_t height)
{
    mapColumns = std::max(width, 0);
    mapRows = std::max(height, 0);
    wraps = (theWorld().header.flags & kMapWrapsEastWest) != 0;
    worldWidth = float(mapColumns) * 18.0f;
    worldHeight = float(mapRows) * 22.0f;
    const MapImagery& imagery = mapImagery();
    unitsPerPixelX = imagery.width > 0 ? worldWidth / float(imagery.width) : 0.0f;
    unitsPerPixelY = imagery.height > 0 ? worldHeight / float(imagery.height) : 0.0f;
    cameraX = (worldWidth - float(mapRect.width())) * 0.5f;
    cameraY = (worldHeight - float(mapRect.height())) * 0.5f;
    zoom = 1.0f;
    updateZoomLimits();
}

void MapView::hexValueArrays(uint32_t) {}

void MapView::updateZoomLimits()
{
    const GameOptions& o = gGameOptions;
    minZoom = o.zoomvalues[0];
    maxZoom = o.zoomvalues[1];
    if (mapRect.width() > 0)
        maxZoom = std::min(maxZoom, (worldWidth - 36.0f) / float(mapRect.width()));
    if (mapRect.height() > 0)
        maxZoom = std::min(maxZoom, (worldHeight - 44.0f) / float(mapRect.height()));
    // When the minimum exceeds the maximum, the maximum wins.
    zoom = std::min(std::max(zoom, minZoom), maxZoom);
}

void MapView::setZoom(float value)
{
    zoom = std::min(std::max(value, minZoom), maxZoom);
    const GameOptions& o = gGameOptions;
    if (o.flags1 & optFlags1::bautomappitch)
        tilt = zoom > o.zoomvalues[12] ? 0.0f : (o.zoomvalues[12] - zoom) * o.mappitchmax;
}

void MapView::setViewport(const plat::Rect& rect)
{
    mapRect = rect;
    fieldOfView = kPi / 4.0f;
    const float w = float(std::max(rect.width(), 1)), h = float(std::max(rect.height(), 1));
    cameraDistance = 0.5f * w / std::tan(kPi / 8.0f) + 30.0f;
    viewMatrix = Matrix::identity();
    const float aspect = w / h;
    projectionMatrix = Matrix::perspectiveFovLH(fieldOfView / aspect, aspect, kNearPlane, kFarPlane);
    updateZoomLimits();
    clampCamera();
    redrawRequests[0] = 1;
}

void MapView::setupCamera()
{
    if (sessionState().mode == kAppMenus || gAppWindow.active != 1)
        return;
    InteractionState& ui = interaction();
    const plat::Rect rect = ui.mapAreaWidget != nullptr ? absoluteRect(ui.mapAreaWidget) : clientArea();
    setViewport(rect);
    if (ui.currentScreen != nullptr)
        ui.currentScreen->update();
}

void MapView::centreOnHex(uint32_t packedHex)
{
    const int32_t column = packedHexX(packedHex), row = packedHexY(packedHex);
    cameraX = hexCentreX(column) - float(mapRect.width()) * zoom * 0.5f;
    cameraY = hexCentreY(column, row) - float(mapRect.height()) * zoom * 0.5f;
    clampCamera();
    redrawRequests[0] = 1;
}

void MapView::centreOnHex(int32_t x, int32_t y) { centreOnHex(packHex(x, y)); }

void MapView::clampCamera()
{
    // Nothing to keep the view on before a map and a map rectangle exist.
    if (mapColumns <= 0 || mapRows <= 0 || mapRect.width() <= 0 || mapRect.height() <= 0)
        return;
    const float W = float(mapRect.width()), H = float(mapRect.height());
    const float spanX = W * zoom + 6.0f, spanY = H * zoom + 11.0f;
    centreX = W * zoom * 0.5f + cameraX;
    const float c = worldHeight - (H * zoom * 0.5f + cameraY);
    tiltRadians = tilt * 0.017453292f;
    float widen = 0.0f, extraY = 0.0f, sinePart = 0.0f;
    if (tilt > 0.0f) {
        centreHeight = std::cos(tiltRadians) * c;
        widen = 1.0f / std::cos(tiltRadians) - 1.0f;
        extraY = widen * spanY;
        sinePart = std::sin(tiltRadians) * c;
    } else {
        centreHeight = c;
    }
    eyeHeight = cameraDistance * zoom - sinePart;

    float dx = 0.0f;
    if (!wraps) {
        if (cameraX < 18.0f)
            dx = 18.0f - cameraX;
        const float limit = float(mapColumns) * 18.0f - spanX - 18.0f;
        if (cameraX > limit)
            dx = limit - cameraX;
    } else if (cameraX < 0.0f) {
        dx = worldWidth;
    } else if (cameraX > worldWidth) {
        dx = -worldWidth;
    }
    float dy = 0.0f;
    const float limitY = float(mapRows) * 22.0f - spanY - extraY - 11.0f;
    if (cameraY < 22.0f)
        dy = 22.0f - cameraY;
    if (cameraY > limitY)
        dy = limitY - cameraY;
    cameraX += dx;
    cameraY += dy;
    centreX += dx;
    centreHeight -= dy;

    const float w = widen * spanX * 0.5f;
    visibleLeft = cameraX - w;
    visibleRight = cameraX + w + spanX;
    if (visibleLeft < 0.0f) {
        if (!wraps) {
            visibleLeft = 0.0f;
            visibleRight = std::min(visibleRight, worldWidth);
        } else {
            visibleLeft += worldWidth;
            visibleRight += worldWidth;
            cameraX += worldWidth;
            centreX += worldWidth;
        }
    }
    visibleTop = std::max(0.0f, cameraY - extraY);
    visibleBottom = cameraY + spanY;

    const uint32_t first = mapPointToHex(std::max(0.0f, visibleLeft - 6.0f), std::max(0.0f, visibleTop - 11.0f),
                                         mapColumns, mapRows, wraps, false);
    const uint32_t last = mapPointToHex(visibleRight, visibleBottom, mapColumns, mapRows, wraps, false);
    int32_t c0 = packedHexX(first), r0 = packedHexY(first);
    int32_t c1 = packedHexX(last), r1 = packedHexY(last);
    if (r0 > 0)
        --r0;
    c1 = wraps ? c1 + 1 : std::min(c1 + 1, mapColumns);
    r1 = std::min(r1 + 1, mapRows);
    firstColumn = int16_t(c0);
    firstRow = int16_t(r0);
    lastColumn = int16_t(std::min(c1, 32767));
    lastRow = int16_t(r1);
}

uint32_t MapView::hexAt(float mapX, float mapY) const
{
    return mapPointToHex(mapX, mapY, mapColumns, mapRows, wraps, true);
}

Matrix MapView::cameraTransform() const
{
    return Matrix::rotationYawPitchRoll(0.0f, tiltRadians, 0.0f) * Matrix::translation(-centreX, -centreHeight, eyeHeight);
}

bool MapView::pickMapPoint(int32_t x, int32_t y, float& mapX, float& mapY) const
{
    const float W = float(mapRect.width()), H = float(mapRect.height());
    if (W <= 0.0f || H <= 0.0f)
        return false;
    // Our matrices multiply row vectors; read as column-major they are the transposes that
    // multiply column vectors, so the product turns round.
    const Matrix world = cameraTransform();
    const glm::mat4 modelView = glm::make_mat4(viewMatrix.data()) * glm::make_mat4(world.data());
    const glm::mat4 projection = glm::make_mat4(projectionMatrix.data());
    const glm::mat4 inverse = glm::inverse(projection * modelView);
    // The screen point on the far plane, screen y running down.
    const glm::vec4 ndc{2.0f * (float(x) - float(mapRect.left)) / W - 1.0f, 1.0f - 2.0f * (float(y) - float(mapRect.top)) / H,
                        1.0f, 1.0f};
    glm::vec4 far = inverse * ndc;
    if (far.w == 0.0f)
        return false;
    far /= far.w;
    glm::vec4 eye = glm::inverse(modelView) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    eye /= eye.w;
    // Where the line from the eye through the far point meets the map plane z = 0.
    const float dz = far.z - eye.z;
    if (dz == 0.0f)
        return false;
    const float t = -eye.z / dz;
    const float hitX = eye.x + t * (far.x - eye.x);
    const float hitY = eye.y + t * (far.y - eye.y);
    mapX = hitX;
    mapY = worldHeight - hitY;
    return true;
}

uint32_t MapView::pickHex(int32_t x, int32_t y) const
{
    float mx = 0.0f, my = 0.0f;
    return pickMapPoint(x, y, mx, my) ? hexAt(mx, my) : 0;
}

bool MapView::mapPointToScreen(float mapX, float mapY, float& x, float& y) const
{
    const Matrix all = cameraTransform() * viewMatrix * projectionMatrix;
    const float* m = all.data();
    const float px = mapX, py = worldHeight - mapY;
    // Row vector (px, py, 0, 1) through the matrix.
    const float cx = px * m[0] + py * m[4] + m[12];
    const float cy = px * m[1] + py * m[5] + m[13];
    const float cw = px * m[3] + py * m[7] + m[15];
    if (cw <= 0.0f)
        return false;
    x = float(mapRect.left) + (cx / cw + 1.0f) * 0.5f * float(mapRect.width());
    y = float(mapRect.top) + (1.0f - cy / cw) * 0.5f * float(mapRect.height());
    return true;
}

void MapView::captureMouse(bool on)
{
    captured = on;
    if (!plat::windowExists())
        return;
    if (on) {
        int32_t ox = 0, oy = 0;
        plat::clientOrigin(ox, oy);
        const plat::Rect r{mapRect.left + ox, mapRect.top + oy, mapRect.right + ox, mapRect.bottom + oy};
        plat::clipCursor(&r);
    } else {
        plat::clipCursor(nullptr);
    }
}

void MapView::addWheelZoom(int32_t delta, bool shift)
{
    float v = float(delta) * (shift ? 10.0f : 1.0f);
    if (gGameOptions.flags2 & optFlags2::brevwheelzoom)
        v = -v;
    wheelZoom += v;
}

bool MapView::scrollByKey(uint32_t key)
{
    float dx = 0.0f, dy = 0.0f;
    switch (key) {
    case 0x25: case 0x64: dx = -1.0f; break;   // left, keypad 4
    case 0x27: case 0x66: dx = 1.0f; break;    // right, keypad 6
    case 0x26: case 0x68: dy = -1.0f; break;   // up, keypad 8
    case 0x28: case 0x62: dy = 1.0f; break;    // down, keypad 2
    default: return false;
    }
    const float step = kKeyScrollPixels * gGameOptions.mapscrollspeed * zoom;
    cameraX += dx * step;
    cameraY += dy * step;
    clampCamera();
    redrawRequests[0] = redrawRequests[1] = 1;
    return true;
}

void MapView::stepZoom(uint32_t dt, bool ctrl, bool mouseOverMap, int32_t mouseX, int32_t mouseY)
{
    const GameOptions& o = gGameOptions;
    dt = std::min(dt, 1000u);
    if (zoomTarget != 0.0f) {
        const float step = dt >= 250 ? zoomTarget - zoom : float(dt) * 0.004f * (zoomTarget - zoom);
        if (std::fabs(zoom - zoomTarget) < 0.001f)
            zoomTarget = 0.0f;
        setZoom(zoom + step);
    }
    if (wheelZoom != 0.0f) {
        const float p = wheelZoom, factor = o.zoommultfactor;
        float a = float(dt) * factor;
        if (p <= 0.0f)
            a = -a;
        if (std::fabs(p) <= factor * 100.0f) {
            if (std::fabs(p) < std::fabs(a))
                a *= 0.0625f;
        } else {
            a *= std::fabs(p) / (factor * 100.0f);
        }
        const float s = p > 0.0f ? std::min(a, p) : std::max(a, p);
        wheelZoom -= s;
        const float f = zoom <= 1.0f ? zoom : std::sqrt(zoom);
        const float wheelFactor = o.zoomwheelfactor != 0.0f ? o.zoomwheelfactor : 360.0f;
        setZoom(zoom - f * s / wheelFactor);
        zoomTarget = 0.0f;
    }
    if (previousZoom < 0.0f)
        previousZoom = zoom;
    if (zoom != previousZoom) {
        // The point kept in place: the middle of the map area, or the point under the mouse;
        // both in pixels from the map area's corner, which the view's origin is reckoned
        // from (the map area lies between the bars, so its middle is the view's middle).
        const float dz = zoom - previousZoom;
        float fx = float(mapRect.width()) * 0.5f, fy = float(mapRect.height()) * 0.5f;
        const bool atMouse = ((o.flags1 & optFlags1::bmouseptzoom) != 0) != ctrl;
        if (mouseOverMap && atMouse) {
            fx = float(mouseX - mapRect.left);
            fy = float(mouseY - mapRect.top);
        }
        // The map point under the fixed point at the previous zoom, as the camera showed it.
        const float zoomNow = zoom;
        const int32_t px = mapRect.left + int32_t(fx), py = mapRect.top + int32_t(fy);
        float beforeX = 0.0f, beforeY = 0.0f;
        zoom = previousZoom;
        clampCamera();
        const bool before = pickMapPoint(px, py, beforeX, beforeY);
        zoom = zoomNow;
        cameraX -= dz * fx;
        cameraY -= dz * fy;
        previousZoom = zoom;
        clampCamera();
        // The camera's perspective and margins make a pixel a little more than `zoom` map
        // units: the point is put back exactly where it was.
        float afterX = 0.0f, afterY = 0.0f;
        if (before && pickMapPoint(px, py, afterX, afterY)) {
            cameraX += beforeX - afterX;
            cameraY += beforeY - afterY;
            clampCamera();
        }
        redrawRequests[0] = 1;
    } else {
        clampCamera();
    }
}

MapView& theMapView()
{
    static MapView view;
    return view;
}

