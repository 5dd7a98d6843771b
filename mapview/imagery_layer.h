// The imagery layer: for a map with satellite imagery, the overview picture in tiles at every
// zoom and, close in, the detail tiles of the imagery tile cache over it. The view marks the
// detail tiles it wants and stamps those it draws; the loader thread decodes them and the
// frame puts them on the device.
#pragma once
#include <cstdint>

class Display;
class ImageryTileCache;
struct MapView;
struct RegistrySettings;

// Draws the layer for the view's visible area; nothing (false) when the map has no overview
// picture or the view no picture scale.
bool drawImageryLayer(Display& display, const MapView& view, ImageryTileCache& tiles, uint32_t now,
                      const RegistrySettings& settings);
// Whether the detail tiles are shown at the view's zoom: zoom below the picture's map units
// per pixel over the "MapHDLevel" setting, plus 0.1.
bool detailImageryShown(const MapView& view, const RegistrySettings& settings);
