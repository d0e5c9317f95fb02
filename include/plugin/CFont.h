// CFont: a font description that renders text into coverage images.
//
// Render and RenderSmooth return a new Gray8 image (255 where there is ink,
// 0 elsewhere, grey levels at smoothed edges) made by the calling thread's
// image factory; the caller owns it. Text is Shift-JIS, cut into lines at
// line feeds, with carriage returns dropped. Plug-in modules obtain fonts from
// the plug-in manager and call them through the table of virtual functions
// below, whose order is fixed.
#ifndef ORV_PLUGIN_CFONT_H
#define ORV_PLUGIN_CFONT_H

class CImage;

class CFont {
public:
    // Longest face name, terminator included.
    enum { kFaceNameSize = 32 };

    /* 0 */ virtual ~CFont() {}
    // Cell height in pixels.
    /* 1 */ virtual int GetHeight() = 0;
    /* 2 */ virtual int GetQuality() = 0;
    /* 3 */ virtual int GetWeight() = 0;
    /* 4 */ virtual bool GetUnderline() = 0;
    /* 5 */ virtual bool GetStrikeOut() = 0;
    /* 6 */ virtual bool GetItalic() = 0;
    // The face name; the text stays valid until the next SetFaceName or the
    // font's destruction.
    /* 7 */ virtual const char* GetFaceName() = 0;
    /* 8 */ virtual void SetHeight(int height) = 0;
    /* 9 */ virtual void SetQuality(int quality) = 0;
    /* 10 */ virtual void SetWeight(int weight) = 0;
    /* 11 */ virtual void SetItalic(bool italic) = 0;
    /* 12 */ virtual void SetUnderline(bool underline) = 0;
    /* 13 */ virtual void SetStrikeOut(bool strikeOut) = 0;
    // 0 on success; 1 (and no change) when the name has 32 bytes or more.
    /* 14 */ virtual int SetFaceName(const char* faceName) = 0;
    // The text rendered at four times the height and reduced by averaging
    // 4 x 4 blocks. Null when the font cannot be made.
    /* 15 */ virtual CImage* RenderSmooth(const char* text) = 0;
    // The text rendered at the font's height. Null when the font cannot be
    // made.
    /* 16 */ virtual CImage* Render(const char* text) = 0;
};

#endif
