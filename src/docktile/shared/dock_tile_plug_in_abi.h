#ifndef ZELMAR_DOCK_TILE_PLUG_IN_ABI_H
#define ZELMAR_DOCK_TILE_PLUG_IN_ABI_H

/*
 * The interface between the Dock-tile worker and an application's Dock-tile plug-in. Plain C, so
 * that a plug-in needs no C++ runtime of ours and the worker loads any conforming shared object.
 *
 * A plug-in is a bundle named by the application's "NSDockTilePlugIn" entry, whose executable
 * (Info.plist "CFBundleExecutable", in Contents/MacOS) is a shared object exporting
 *
 *     const ZelmarDockTilePlugIn* zelmar_docktile_plugin_create(uint32_t abi);
 *
 * The worker passes ZELMAR_DOCK_TILE_PLUG_IN_ABI; a plug-in that cannot serve that version answers
 * NULL. The answer's `abi` must equal the version asked for and `setDockTile` must be present, or
 * the plug-in is refused. The worker then calls `setDockTile` once, on its main thread, with the
 * tile; NULL detaches it.
 *
 * The tile: `setContentView` gives the tile a view (NULL removes it; the plug-in keeps the view
 * alive while the tile holds it) and `display` asks for the tile to be drawn again. Both may be
 * called from any thread at any time. The tile is 128 by 128 points.
 *
 * The view is drawn on the worker's main thread: `layout` (optional) first, then `bounds`; bounds
 * of zero width or height take the `fittingSize` (optional) through `setFrameSize` (optional).
 * `draw` receives a canvas whose coordinates are the view's points, origin at the top left; the
 * worker scales the bounds to fill the 512 by 512 pixel tile.
 *
 * Colours are 8-bit red, green, blue and alpha, not premultiplied.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZELMAR_DOCK_TILE_PLUG_IN_ABI 1u
#define ZELMAR_DOCK_TILE_PLUG_IN_ENTRY "zelmar_docktile_plugin_create"

typedef struct ZelmarDockTileCanvas ZelmarDockTileCanvas;

typedef struct ZelmarDockTileCanvasFunctions {
    void (*fillRect)(ZelmarDockTileCanvas* canvas, double x, double y, double width, double height, uint8_t red,
                     uint8_t green, uint8_t blue, uint8_t alpha);
    void (*fillEllipse)(ZelmarDockTileCanvas* canvas, double x, double y, double width, double height, uint8_t red,
                        uint8_t green, uint8_t blue, uint8_t alpha);
} ZelmarDockTileCanvasFunctions;

typedef struct ZelmarDockTileContentView {
    void* context;
    void (*bounds)(void* context, double* width, double* height);
    void (*fittingSize)(void* context, double* width, double* height);
    void (*setFrameSize)(void* context, double width, double height);
    void (*layout)(void* context);
    void (*draw)(void* context, const ZelmarDockTileCanvasFunctions* functions, ZelmarDockTileCanvas* canvas,
                 double width, double height);
} ZelmarDockTileContentView;

typedef struct ZelmarDockTile {
    void* tile;
    void (*setContentView)(void* tile, const ZelmarDockTileContentView* view);
    void (*display)(void* tile);
} ZelmarDockTile;

typedef struct ZelmarDockTilePlugIn {
    uint32_t abi;
    void* instance;
    void (*setDockTile)(void* instance, const ZelmarDockTile* tile);
} ZelmarDockTilePlugIn;

typedef const ZelmarDockTilePlugIn* (*ZelmarDockTilePlugInCreate)(uint32_t abi);

#ifdef __cplusplus
}
#endif

#endif
