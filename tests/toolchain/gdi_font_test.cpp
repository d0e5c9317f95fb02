// The Wine prefix of the tests runs with the Japanese ANSI code page, and the
// face names Japanese programs ask for resolve to a font that has Japanese
// glyphs: text drawn with them leaves ink.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(JapaneseLocale, AnsiCodePageIs932) {
  EXPECT_EQ(GetACP(), 932u);
}

TEST(JapaneseLocale, ShiftJisFaceNameConvertsToUnicode) {
  // "ＭＳ ゴシック" in Shift-JIS.
  const char sjis[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
  wchar_t wide[32] = {};
  const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, sjis, -1, wide, 32);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::wstring(wide), std::wstring(L"ＭＳ ゴシック"));
}

struct InkResult {
  bool ok = false;
  int ink = 0;             // pixels darker than mid-grey
  bool all_glyphs = false; // the selected font maps every character
  std::vector<uint32_t> pixels;
};

// Draws `text` black on white with `face` into a 32-bit DIB and counts ink.
InkResult DrawWithFace(const wchar_t* face, const wchar_t* text) {
  InkResult r;
  const int w = 160, h = 48;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !dib) return r;
  HGDIOBJ old_bitmap = SelectObject(dc, dib);
  std::memset(bits, 0xFF, size_t(w) * h * 4);

  HFONT font = CreateFontW(-32, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                           DEFAULT_PITCH, face);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const int len = int(wcslen(text));
  TextOutW(dc, 4, 4, text, len);
  GdiFlush();

  WORD glyphs[16] = {};
  r.all_glyphs = GetGlyphIndicesW(dc, text, len, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == DWORD(len);
  for (int i = 0; i < len && r.all_glyphs; ++i) {
    if (glyphs[i] == 0xFFFF) r.all_glyphs = false;
  }
  const auto* px = static_cast<const uint32_t*>(bits);
  for (int i = 0; i < w * h; ++i) {
    if ((px[i] & 0xFF) < 0x80) ++r.ink;
  }
  r.pixels.assign(px, px + w * h);
  SelectObject(dc, old_font);
  DeleteObject(font);
  SelectObject(dc, old_bitmap);
  DeleteObject(dib);
  DeleteDC(dc);
  r.ok = true;
  return r;
}

TEST(JapaneseFonts, RequestedFacesDrawWithTheirIpaFont) {
  // Without the prefix's replacements Wine falls back to some other font for
  // these faces (the Latin letters then differ from the IPA font's).
  const struct {
    const wchar_t* face;
    const wchar_t* ipa;
  } cases[] = {
      {L"ＭＳ ゴシック", L"IPAGothic"},
      {L"ＭＳ Ｐゴシック", L"IPAPGothic"},
      {L"ＭＳ 明朝", L"IPAMincho"},
      {L"MS Gothic", L"IPAGothic"},
  };
  const wchar_t* const text = L"Ag漢字かな";
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(testing::Message() << "case #" << i);
    const InkResult r = DrawWithFace(cases[i].face, text);
    const InkResult ipa = DrawWithFace(cases[i].ipa, text);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(ipa.ok);
    EXPECT_TRUE(r.all_glyphs);
    // Six 32-pixel characters leave far more than a few dots.
    EXPECT_GT(r.ink, 300);
    EXPECT_TRUE(r.pixels == ipa.pixels);
  }
}

TEST(JapaneseFonts, BlankTextLeavesNoInk) {
  // The counter itself: spaces draw nothing.
  const InkResult r = DrawWithFace(L"ＭＳ ゴシック", L"    ");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.ink, 0);
}

}  // namespace
