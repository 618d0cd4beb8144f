#pragma once

// The Ruby class View: the surface that a Ruby component's draw method
// paints on, for that one call. Coordinates, sizes and pen widths are grid
// units, multiplied by the grid step (pixels per grid unit) on the way to
// the drawing layer.
//
// The surface is lent by the draw request on the GUI thread, which waits
// while the Ruby thread draws. The request takes the graphics back under
// the surface's lock once its wait is over, and the View's methods draw
// under the same lock with their arguments already converted (no Ruby code
// runs while it is held). So a View kept by Ruby code, or one still in use
// by a draw call whose request stopped waiting, draws nothing.

#include "ruby/RubyApi.h"

#include <memory>
#include <mutex>

struct CRubyClassHandles;

namespace Gdiplus {
class Graphics;
}

// What one draw request lends: the graphics (null once taken back), the
// grid step, the draw offset (device pixels) and the view's size (grid
// units).
struct CRubyDrawSurface {
    std::mutex mutex;
    Gdiplus::Graphics* graphics = nullptr;
    float gridStep = 8.0f;
    float x = 0, y = 0, width = 0, height = 0;

    // Takes the graphics back (waits for a drawing call in progress).
    void Withdraw()
    {
        std::lock_guard lock(mutex);
        graphics = nullptr;
    }
};

namespace qmruby {

void DefineViewClass(CRubyClassHandles& classes);

// A new View over the surface (Ruby thread).
VALUE NewView(std::shared_ptr<CRubyDrawSurface> surface);

} // namespace qmruby
