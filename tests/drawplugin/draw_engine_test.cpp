// orvdraw.dll inside the real engine: the program imports it, the engine
// hands it the real plug-in manager, and what the script draws lands in the
// engine's back buffer exactly as the rasteriser draws it, and reaches the
// window at the end of the frame through the dirty rectangles.
#include <windows.h>

#include <gtest/gtest.h>

#include "graphics/dib_image.h"
#include "graphics/gdi_font.h"
#include "graphics/image_codec.h"
#include "tests/drawplugin/draw_test_support.h"
#include "tests/engine/engine_game.h"

namespace {

using engine_test::GameApp;
using engine_test::GameTest;

class DrawInEngine : public GameTest {
protected:
    DrawModule module;
};

TEST_F(DrawInEngine, WhatTheScriptDrawsIsInTheBackBufferAndTheWindow) {
    ASSERT_TRUE(module.Loaded());
    CDIBImage sprite;
    ASSERT_EQ(0, sprite.Create(24, 16, ORV_PIXEL_BGRA32));
    PaintPattern(sprite, 11);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) sprite.GetBits()[y * sprite.GetPitch() + x * 4 + 3] = y < 8 ? 255 : 96;
    }
    ASSERT_EQ(0, CStandardImageCodec().Save(&sprite, "sprite.png"));

    Compile(
        "importDll \"orvdraw.dll\"\n"
        "import \"draw.orv\"\n"
        "int scr, sprite, font;\n"
        "function Initialize() {\n"
        "  Test::Log(Draw::Fill(Draw::Screen(), 0, 0, 1, 1, 0, DRAW_COPY));\n"
        "  Window::SetSize(160, 120);\n"
        "  scr = Draw::Screen();\n"
        "  sprite = Draw::Load(\"sprite.png\");\n"
        "  font = Draw::CreateFont(\"\", 16, FONT_SMOOTH);\n"
        "}\n"
        "function main() {\n"
        "  Test::Log(Draw::GetWidth(scr)); Test::Log(Draw::GetHeight(scr));\n"
        "  Test::Log(Draw::Fill(scr, 0, 0, Draw::GetWidth(scr), Draw::GetHeight(scr), 0x203040, DRAW_COPY));\n"
        "  Test::Log(Draw::Blit(scr, 10, 12, sprite, DRAW_ALPHA));\n"
        "  Test::Log(Draw::Text(scr, 40, 40, font, \"Orvane\", 0xFFFF00));\n"
        "  suspend;\n"
        "  Test::Hook(1);\n"
        "  Window::Exit();\n"
        "  suspend;\n"
        "}\n");

    m_hook = [&](int) {
        CImage* backBuffer = Engine().GetScreen().GetBackBuffer().Get();
        const int w = backBuffer->GetWidth(), h = backBuffer->GetHeight();
        CDIBImage expected;
        expected.Create(w, h, ORV_PIXEL_BGRX32);
        const OrvRect all = {0, 0, w, h};
        expected.FillRect(0x203040, &all);
        const OrvSize spriteSize = {24, 16};
        const OrvRect spriteAll = {0, 0, 24, 16};
        expected.Blend(10, 12, &spriteSize, &sprite, &spriteAll, nullptr);
        CGdiFont font;
        font.SetHeight(16);
        CImage* text = font.RenderSmooth("Orvane");
        EXPECT_NE(nullptr, text);
        if (text == nullptr) return 0;
        const OrvRect textRect = {40, 40, 40 + text->GetWidth(), 40 + text->GetHeight()};
        expected.FillMask(0xFFFF00, text, &textRect, nullptr);
        delete text;
        EXPECT_EQ("", ComparePixels(*backBuffer, expected));

        // The frame that drew was presented: the window shows the back
        // buffer where the sprite, the text and the background are.
        EXPECT_TRUE(engine_test::PumpUntilPainted(Engine().GetHwnd()));
        const POINT points[] = {{2, 2}, {15, 14}, {20, 25}, {textRect.left + 3, textRect.top + 8}, {w - 1, h - 1}};
        for (const POINT& p : points) {
            OrvColor colour = 0;
            backBuffer->GetPixel(&colour, p.x, p.y);
            const COLORREF shown = engine_test::WindowPixel(Engine().GetHwnd(), p.x, p.y);
            EXPECT_EQ(colour, (GetRValue(shown) << 16 | GetGValue(shown) << 8 | GetBValue(shown)))
                << p.x << ", " << p.y;
        }
        return 0;
    };
    Play();
    // Before the window has a size the screen has no pixels: refused by
    // format, not drawn.
    EXPECT_EQ((std::vector<int>{2, 160, 120, 0, 0, 0}), m_log);
    EXPECT_TRUE(DrawModule::Shown().empty());
    EXPECT_TRUE(engine_test::FakeMessageBox::All().empty());
}

}  // namespace
