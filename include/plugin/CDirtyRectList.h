// CDirtyRectList: the areas of the engine's back buffer that changed during
// the current frame. Whoever draws into the back buffer adds the rectangles
// it changed; once per frame the engine shows those areas and empties the
// list. The list keeps at most 5 rectangles: a sixth makes it merge the two
// whose bounding rectangle wastes the least area.
//
// Plug-in modules get the engine's list from the plug-in manager and call it
// through the table of virtual functions below, whose order is fixed. The
// virtual destructor is the first entry (two table entries under the GCC
// C++ ABI); the list belongs to the engine and is never destroyed by a
// plug-in.
#ifndef ORV_PLUGIN_CDIRTYRECTLIST_H
#define ORV_PLUGIN_CDIRTYRECTLIST_H

#include "CImage.h"  // OrvRect
#include "orv_types.h"

class CDirtyRectList {
public:
    // Most rectangles held between calls.
    enum { kMaxRects = 5 };

    /* 0 */ virtual ~CDirtyRectList() {}
    // Empties the list.
    /* 1 */ virtual void Clear() = 0;
    // As slot 3 with the rectangle's four coordinates; null is ignored.
    /* 2 */ virtual void AddRect(const OrvRect* rect) = 0;
    // Adds the rectangle as given (right and bottom exclusive; not clipped or
    // normalised).
    /* 3 */ virtual void AddRect(OrvLong left, OrvLong top, OrvLong right, OrvLong bottom) = 0;
    // Merges rectangles whose bounding rectangle costs no extra area.
    /* 4 */ virtual void Coalesce() = 0;
    /* 5 */ virtual int GetCount() = 0;
    // The first of GetCount rectangles; valid until the list changes.
    /* 6 */ virtual const OrvRect* GetRects() = 0;
    // 1 and (0, 0, 0, 0) when the list is empty; else 0 and the union of the
    // listed rectangles. Null out gives the result code only.
    /* 7 */ virtual int GetBounds(OrvRect* out) = 0;
};

#endif
