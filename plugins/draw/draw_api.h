// The numbers a script sees: result codes, drawing modes, pixel formats and
// font styles of the "Draw" namespace. draw.orv declares the same values as
// script constants; docs/drawing-plugin.md explains them.
#pragma once

namespace draw {

// Results. 0 to 2 are the rasteriser's own; the negative ones are the
// plug-in's. Functions that make something return a handle (> 0) or one of
// the negative codes.
enum Result {
    kOk = 0,
    kNothing = 1,     // clipped away: nothing was drawn
    kBadFormat = 2,   // the pixel formats involved cannot be drawn together
    kArgCount = -1,   // wrong number of arguments
    kBadHandle = -2,  // not a live handle of the kind needed
    kBadValue = -3,   // an argument is out of its range
    kFailed = -4,     // loading, saving or making an object failed
    kNotReady = -5    // the engine has not handed over its plug-in manager yet
};

// How a source meets the destination.
enum Mode {
    kModeCopy = 0,          // opaque copy
    kModeAlpha = 1,         // the source's own alpha (opaque sources copy)
    kModeAdd = 2,           // saturating add
    kModeSub = 3,           // saturating subtract
    kModeGray = 4,          // grey conversion (images only)
    kModeOpacity = 0x1000   // kModeOpacity + k: constant opacity k of 256
};
const int kMaxOpacity = 256;

// Font style bits.
enum Style {
    kStyleBold = 1,
    kStyleItalic = 2,
    kStyleUnderline = 4,
    kStyleStrikeOut = 8,
    kStyleSmooth = 16,  // four-times supersampled, smoothed edges
    kStyleAll = 31
};

// Limits of the arguments that make objects.
const int kMaxImageSide = 8192;
const int kMaxFontHeight = 512;
const int kBoldWeight = 700;

}  // namespace draw
