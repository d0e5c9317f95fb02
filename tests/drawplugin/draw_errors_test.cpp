// Mistakes a script can make with orvdraw.dll: wrong argument counts,
// handles that are made up, freed or of the other kind, values out of
// range, files that do not load, and calls before the engine handed over
// its manager. Each gives its result code and one "WARNING" text naming the
// function, never a crash, and leaves the screen alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/drawplugin/draw_test_support.h"

namespace {

// Shift-JIS bytes of the plug-in's texts.
#define SJIS_ARG_COUNT "\x82\xcc\x88\xf8\x90\x94\x82\xcc\x90\x94\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2"
// Apart from the argument count text, which follows the function name directly, these texts come
// after the name and " : ". The handle text is then followed by the refused number in parentheses,
// as in "Draw::Blit : " SJIS_BAD_HANDLE " (0)".
#define SJIS_BAD_HANDLE "\x83\x6e\x83\x93\x83\x68\x83\x8b\x82\xaa\x96\xb3\x8c\xf8\x82\xc5\x82\xb7"
#define SJIS_NOT_READY                                                                                  \
    "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x83\x7d\x83\x6c\x81\x5b\x83\x57\x83\x83\x82\xaa\x82\xdc" \
    "\x82\xbe\x93\x6e\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1"
#define SJIS_BAD_MODE "\x95\x60\x89\xe6\x83\x82\x81\x5b\x83\x68\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2"
#define SJIS_BAD_SIZE "\x91\xe5\x82\xab\x82\xb3\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2"
#define SJIS_BAD_FORMAT \
    "\x83\x73\x83\x4e\x83\x5a\x83\x8b\x8c\x60\x8e\xae\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2"
#define SJIS_SELF_DRAW                                                                                  \
    "\x89\xe6\x91\x9c\x82\xf0\x82\xbb\x82\xcc\x89\xe6\x91\x9c\x8e\xa9\x90\x67\x82\xc9\x95\x60\x82\xad" \
    "\x82\xb1\x82\xc6\x82\xcd\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"
#define SJIS_SCREEN_NOT_FREED "\x89\xe6\x96\xca\x82\xcd\x89\xf0\x95\xfa\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"
#define SJIS_NO_POINTER                                                                                 \
    "\x8c\x8b\x89\xca\x82\xf0\x8f\x91\x82\xad\x83\x7c\x83\x43\x83\x93\x83\x5e\x82\xaa\x82\xa0\x82\xe8" \
    "\x82\xdc\x82\xb9\x82\xf1"
#define SJIS_FACE_TOO_LONG \
    "\x83\x74\x83\x48\x83\x93\x83\x67\x96\xbc\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7"
#define SJIS_BAD_STYLE                                                                                  \
    "\x83\x74\x83\x48\x83\x93\x83\x67\x82\xcc\x83\x58\x83\x5e\x83\x43\x83\x8b\x82\xaa\x82\xa8\x82\xa9" \
    "\x82\xb5\x82\xa2"
// The warning continues with the file name in parentheses, exactly as the script passed it. The
// save text below has a number after the name as well.
#define SJIS_LOAD_FAILED "\x89\xe6\x91\x9c\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1"
#define SJIS_SAVE_FAILED "\x89\xe6\x91\x9c\x82\xf0\x95\xdb\x91\xb6\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"

// Start of the test programs: main fills the globals with a live image, a live font and one freed
// handle of each kind, then calls body(), which the test appends after this text. Nothing here may
// raise a warning or put a value, because the tests count both. A program made from it without a
// body() is incomplete.
const char kPrelude[] =
    "int scr, img, font, freed, freedFont;\n"
    "function main() {\n"
    "  scr = Draw::Screen();\n"
    "  img = Draw::Create(4, 4, DRAW_RGBA);\n"
    "  font = Draw::CreateFont(\"\", 10, 0);\n"
    "  freed = Draw::Create(4, 4, DRAW_RGBA);\n"
    "  Draw::Free(freed);\n"
    "  freedFont = Draw::CreateFont(\"\", 10, 0);\n"
    "  Draw::Free(freedFont);\n"
    "  body();\n"
    "}\n";

// One refused call with what it must give. The call is pasted into the script as an argument of
// Test::Put, so it has to be a single expression and may use the globals of kPrelude.
struct ErrorCase {
    const char* call;     // one call; its result is put
    int result;
    // Null where the text holds a handle number known only at run time. Check builds a std::string
    // from this field, so cases passed to it must not leave it null.
    const char* warning;  // the whole text of the one warning
};

// Holds what the tests share: the loaded plug-in and Check, which runs a table of refused calls.
// Managers and scripts are made by the tests themselves, so that each case starts with a new back
// buffer and no handles in use.
class DrawErrorsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs scripts against a
    // plug-in that did not load.
    void SetUp() override { ASSERT_TRUE(module.Loaded()) << ORV_DRAW_PLUGIN_PATH; }

    // Runs each call in a program of its own and checks its result, its
    // warning and that the screen and the dirty list stayed as they were.
    void Check(const ErrorCase* cases, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const ErrorCase& c = cases[i];
            // The failures below come from the same few lines for every case; the trace adds the
            // script call that caused them.
            SCOPED_TRACE(c.call);
            TestPlugInManager manager(16, 12);
            // The buffer gets a pattern because on a plain one a stray draw in the same colour
            // would leave no difference to find.
            PaintPattern(manager.backBuffer, 6);
            CDIBImage before;
            CopyImage(manager.backBuffer, before);
            // Declared after the manager, so it is destroyed first, while the manager its plug-in
            // was given still exists.
            DrawScript script;
            if (!script.CompileAndRun(std::string(kPrelude) + "function body() { Test::Put(" + c.call + "); }\n",
                                      &manager)) {
                // CompileAndRun returned false, so there is no result to compare; the remaining
                // cases are still tried.
                continue;
            }
            // The whole list is compared, so a call that stopped the script before Put, or a
            // second value, fails as well as a wrong code.
            EXPECT_EQ(std::vector<int>{c.result}, DrawScript::Put());
            // The lines below read element 0, so the count has to be certain first. A failure here
            // leaves Check and skips the cases after this one.
            ASSERT_EQ(1u, DrawModule::Shown().size());
            EXPECT_EQ("WARNING", DrawModule::Shown()[0].first);
            EXPECT_EQ(std::string(c.warning), DrawModule::Shown()[0].second);
            EXPECT_EQ("", ComparePixels(manager.backBuffer, before));
            EXPECT_TRUE(manager.dirty.rects.empty());
            // The list of shown messages outlives the script and the manager. Left as it is, the
            // next case would find two entries instead of one.
            DrawModule::Shown().clear();
        }
    }

    // Declared before module, so it is constructed before the plug-in is loaded and destroyed
    // after it.
    ImageServices services;
    DrawModule module;
};

// The count must match exactly, so too many arguments are refused like too few: Draw::Fill gets
// six of its seven here, and Draw::Frame gets eight. The handles are valid where they are given,
// which leaves the count as the reason for -1.
TEST_F(DrawErrorsTest, WrongArgumentCountsReadNoArgument) {
    const ErrorCase cases[] = {
        {"Draw::Screen(1)", -1, "Draw::Screen" SJIS_ARG_COUNT},
        {"Draw::Load()", -1, "Draw::Load" SJIS_ARG_COUNT},
        {"Draw::Create(4, 4)", -1, "Draw::Create" SJIS_ARG_COUNT},
        {"Draw::Free()", -1, "Draw::Free" SJIS_ARG_COUNT},
        {"Draw::GetWidth(img, 1)", -1, "Draw::GetWidth" SJIS_ARG_COUNT},
        {"Draw::GetHeight()", -1, "Draw::GetHeight" SJIS_ARG_COUNT},
        {"Draw::Save(img)", -1, "Draw::Save" SJIS_ARG_COUNT},
        {"Draw::Blit(scr, 0, 0, img)", -1, "Draw::Blit" SJIS_ARG_COUNT},
        {"Draw::BlitPart(scr, 0, 0, img, 0, 0, 1, 1)", -1, "Draw::BlitPart" SJIS_ARG_COUNT},
        {"Draw::BlitStretch(scr, 0, 0, 1, 1, img, 0, 0, 1, 1, 0, 0)", -1, "Draw::BlitStretch" SJIS_ARG_COUNT},
        {"Draw::Mask(scr, 0, 0, img, 0)", -1, "Draw::Mask" SJIS_ARG_COUNT},
        {"Draw::Fill(scr, 0, 0, 1, 1, 0)", -1, "Draw::Fill" SJIS_ARG_COUNT},
        {"Draw::Frame(scr, 0, 0, 1, 1, 0, 1, 1)", -1, "Draw::Frame" SJIS_ARG_COUNT},
        {"Draw::Mosaic(scr, 0, 0, 1, 1)", -1, "Draw::Mosaic" SJIS_ARG_COUNT},
        {"Draw::SetPixel(scr, 0, 0)", -1, "Draw::SetPixel" SJIS_ARG_COUNT},
        {"Draw::GetPixel(scr, 0, 0)", -1, "Draw::GetPixel" SJIS_ARG_COUNT},
        {"Draw::CreateFont(\"\", 10)", -1, "Draw::CreateFont" SJIS_ARG_COUNT},
        {"Draw::Text(scr, 0, 0, font, \"a\")", -1, "Draw::Text" SJIS_ARG_COUNT},
        {"Draw::TextImage(font)", -1, "Draw::TextImage" SJIS_ARG_COUNT},
    };
    Check(cases, sizeof cases / sizeof cases[0]);
}

// Does not use Check, because each program also puts the handles it made and some warnings can be
// compared only in part. Made-up, freed and wrong-kind handles share the result -2, and Draw::Free
// refuses a second free of an image or a font in the same way.
TEST_F(DrawErrorsTest, HandlesThatAreNotLiveObjectsOfTheRightKind) {
    // A handle keeps its slot in the low 16 bits and a generation above them. 131072 is 2 * 65536,
    // so it means slot 0 at generation 2, and img + 65536 keeps the slot of img but moves on by
    // one generation. A slot that is in use is therefore not enough; the generation has to match
    // too.
    const ErrorCase cases[] = {
        {"Draw::Blit(scr, 0, 0, 0, DRAW_COPY)", -2, "Draw::Blit : " SJIS_BAD_HANDLE " (0)"},
        {"Draw::Blit(scr, 0, 0, -1, DRAW_COPY)", -2, "Draw::Blit : " SJIS_BAD_HANDLE " (-1)"},
        {"Draw::Blit(scr, 0, 0, 12345, DRAW_COPY)", -2, "Draw::Blit : " SJIS_BAD_HANDLE " (12345)"},
        // The screen's slot at a generation it never had.
        {"Draw::Fill(131072, 0, 0, 4, 4, 0, DRAW_COPY)", -2, "Draw::Fill : " SJIS_BAD_HANDLE " (131072)"},
        // A live handle's slot with the next generation.
        {"Draw::Fill(img + 65536, 0, 0, 4, 4, 0, DRAW_COPY)", -2, nullptr},
        {"Draw::Blit(scr, 0, 0, freed, DRAW_COPY)", -2, nullptr},
        {"Draw::Fill(freed, 0, 0, 1, 1, 0, DRAW_COPY)", -2, nullptr},
        {"Draw::Free(freed)", -2, nullptr},
        {"Draw::Free(freedFont)", -2, nullptr},
        {"Draw::Blit(scr, 0, 0, font, DRAW_COPY)", -2, nullptr},
        {"Draw::GetWidth(font)", -2, nullptr},
        {"Draw::Text(scr, 0, 0, img, \"a\", 0)", -2, nullptr},
        {"Draw::Text(scr, 0, 0, freedFont, \"a\", 0)", -2, nullptr},
        {"Draw::TextImage(scr, \"a\")", -2, nullptr},
        {"Draw::Mask(scr, 0, 0, freed, 0, DRAW_COPY)", -2, nullptr},
        {"Draw::GetPixel(freed, 0, 0, &img)", -2, nullptr},
        {"Draw::Save(freed, \"x.png\")", -2, nullptr},
    };
    // Handles computed by the script appear in the text as the number.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.call);
        TestPlugInManager manager(16, 12);
        PaintPattern(manager.backBuffer, 6);
        CDIBImage before;
        CopyImage(manager.backBuffer, before);
        DrawScript script;
        // The four handles are put first and the result of the tested call last, so the result is
        // the fifth value.
        ASSERT_TRUE(script.CompileAndRun(std::string(kPrelude) +
                                             "function body() { Test::Put(img); Test::Put(font); Test::Put(freed);"
                                             " Test::Put(freedFont); Test::Put(" +
                                             c.call + "); }\n",
                                         &manager));
        const std::vector<int> put = DrawScript::Put();
        // Guards the read of put[4] below: a script that stopped early would have put fewer
        // values.
        ASSERT_EQ(5u, put.size());
        EXPECT_EQ(c.result, put[4]);
        ASSERT_EQ(1u, DrawModule::Shown().size());
        const std::string text = DrawModule::Shown()[0].second;
        if (c.warning != nullptr) {
            EXPECT_EQ(c.warning, text);
        } else {
            const std::string call = c.call;
            // Takes the name up to the first parenthesis, so "Draw::Free(freed)" gives
            // "Draw::Free".
            const std::string function = call.substr(0, call.find('('));
            // Position 0 means the warning starts with this text. The number after the parenthesis
            // is left unchecked, and the whole text is added to the failure message.
            EXPECT_EQ(0u, text.find(function + " : " SJIS_BAD_HANDLE " (")) << text;
        }
        EXPECT_EQ("", ComparePixels(manager.backBuffer, before));
        DrawModule::Shown().clear();
        // Unloads before counting, because img and font are still alive until then. The zero
        // counts after it show that the refused call left no image or font behind either.
        script.Unload();
        EXPECT_EQ(0, manager.LiveImages());
        EXPECT_EQ(0, manager.LiveFonts());
    }
}

// The handles here are live and of the right kind, so the calls get past the -2 check and fail on
// a value, with -3, or on a file, with -4. The screen is a live handle too, which is why freeing
// it gives -3 and not -2.
TEST_F(DrawErrorsTest, ValuesOutOfRange) {
    // Many rows sit just outside a limit: opacity modes run from DRAW_OPACITY to DRAW_OPACITY +
    // 256, so - 1 and + 257 fail. An image side may be 1 to 8192, a font height 1 to 512, and a
    // style at most 31. The long face name has 32 characters, one more than fits in a Windows font
    // description with its closing zero.
    const ErrorCase cases[] = {
        {"Draw::Blit(scr, 0, 0, img, 5)", -3, "Draw::Blit : " SJIS_BAD_MODE},
        {"Draw::Blit(scr, 0, 0, img, -1)", -3, "Draw::Blit : " SJIS_BAD_MODE},
        {"Draw::Blit(scr, 0, 0, img, DRAW_OPACITY + 257)", -3, "Draw::Blit : " SJIS_BAD_MODE},
        {"Draw::Blit(scr, 0, 0, img, DRAW_OPACITY - 1)", -3, "Draw::Blit : " SJIS_BAD_MODE},
        {"Draw::Fill(scr, 0, 0, 4, 4, 0, DRAW_GRAY)", -3, "Draw::Fill : " SJIS_BAD_MODE},
        {"Draw::Mask(scr, 0, 0, img, 0, DRAW_GRAY)", -3, "Draw::Mask : " SJIS_BAD_MODE},
        {"Draw::Blit(img, 0, 0, img, DRAW_COPY)", -3, "Draw::Blit : " SJIS_SELF_DRAW},
        {"Draw::BlitStretch(img, 0, 0, 2, 2, img, 0, 0, 4, 4, DRAW_COPY)", -3, "Draw::BlitStretch : " SJIS_SELF_DRAW},
        {"Draw::Mask(img, 0, 0, img, 0, DRAW_ALPHA)", -3, "Draw::Mask : " SJIS_SELF_DRAW},
        {"Draw::BlitPart(scr, 0, 0, img, 0, 0, -1, 2, DRAW_COPY)", -3, "Draw::BlitPart : " SJIS_BAD_SIZE},
        {"Draw::BlitStretch(scr, 0, 0, 2, -2, img, 0, 0, 4, 4, DRAW_COPY)", -3,
         "Draw::BlitStretch : " SJIS_BAD_SIZE},
        {"Draw::Fill(scr, 0, 0, -1, 4, 0, DRAW_COPY)", -3, "Draw::Fill : " SJIS_BAD_SIZE},
        {"Draw::Frame(scr, 0, 0, 4, 4, 0, -1)", -3, "Draw::Frame : " SJIS_BAD_SIZE},
        {"Draw::Mosaic(scr, 0, 0, 4, -4, 2)", -3, "Draw::Mosaic : " SJIS_BAD_SIZE},
        {"Draw::Create(0, 4, DRAW_RGBA)", -3, "Draw::Create : " SJIS_BAD_SIZE},
        {"Draw::Create(4, 8193, DRAW_RGBA)", -3, "Draw::Create : " SJIS_BAD_SIZE},
        {"Draw::Create(4, 4, 5)", -3, "Draw::Create : " SJIS_BAD_FORMAT},
        {"Draw::Create(4, 4, 0)", -3, "Draw::Create : " SJIS_BAD_FORMAT},
        {"Draw::Free(scr)", -3, "Draw::Free : " SJIS_SCREEN_NOT_FREED},
        {"Draw::GetPixel(scr, 0, 0, 0)", -3, "Draw::GetPixel : " SJIS_NO_POINTER},
        {"Draw::CreateFont(\"0123456789012345678901234567890X\", 10, 0)", -3,
         "Draw::CreateFont : " SJIS_FACE_TOO_LONG},
        {"Draw::CreateFont(\"\", 0, 0)", -3, "Draw::CreateFont : " SJIS_BAD_SIZE},
        {"Draw::CreateFont(\"\", 513, 0)", -3, "Draw::CreateFont : " SJIS_BAD_SIZE},
        {"Draw::CreateFont(\"\", 10, 32)", -3, "Draw::CreateFont : " SJIS_BAD_STYLE},
        {"Draw::Load(\"missing.png\")", -4, "Draw::Load : " SJIS_LOAD_FAILED " (missing.png)"},
        {"Draw::Load(\"nodir/missing.png\")", -4, "Draw::Load : " SJIS_LOAD_FAILED " (nodir/missing.png)"},
        {"Draw::Save(img, \"picture.gif\")", -4, "Draw::Save : " SJIS_SAVE_FAILED " (picture.gif, 3)"},
    };
    Check(cases, sizeof cases / sizeof cases[0]);
}

// Counterpart of the refused values: the largest opacity, a face name of 31 characters, height
// 512, style 31 and a side of 8192 must pass. A limit moved inwards by one fails here, and one
// moved outwards fails in the test above.
TEST_F(DrawErrorsTest, LimitsThemselvesAreAccepted) {
    TestPlugInManager manager(16, 12);
    DrawScript script;
    ASSERT_TRUE(script.CompileAndRun(std::string(kPrelude) +
                                         "function body() {\n"
                                         "  Test::Put(Draw::Blit(scr, 0, 0, img, DRAW_OPACITY + 256));\n"
                                         "  Test::Put(Draw::CreateFont(\"012345678901234567890123456789X\", 512,"
                                         " 31) > 0);\n"
                                         "  Test::Put(Draw::Create(1, 8192, DRAW_GRAY8) > 0);\n"
                                         "  Test::Put(Draw::BlitPart(scr, 0, 0, img, 0, 0, 0, 0, DRAW_COPY));\n"
                                         "  Test::Put(Draw::Mosaic(scr, 0, 0, 4, 4, 0));\n"
                                         "}\n",
                                     &manager));
    // The two creating calls put a comparison, so their 1 means a handle above zero. The 1 after
    // them is the result of BlitPart itself for a part of 0 by 0, which is no error and gives no
    // warning. Mosaic with a last argument of 0 returns 0.
    EXPECT_EQ((std::vector<int>{0, 1, 1, 1, 0}), DrawScript::Put());
    EXPECT_TRUE(DrawModule::Shown().empty());
}

TEST_F(DrawErrorsTest, BeforeTheManagerArrivesOnlyScreenWorksAndTheReasonIsShownOnce) {
    DrawScript script;
    // Compiled and run in separate steps, because the run has to go without a manager. The script
    // calls Screen twice, and neither call is refused.
    ASSERT_EQ(0, script.Compile("function main() {\n"
                                "  Test::Put(Draw::Screen() > 0);\n"
                                "  Test::Put(Draw::Fill(Draw::Screen(), 0, 0, 1, 1, 0, DRAW_COPY));\n"
                                "  Test::Put(Draw::Load(\"a.png\"));\n"
                                "}\n"))
        << ReadFileBytes("script_error.txt");
    // The null stands for the manager that has not arrived.
    script.Run(nullptr);
    // Said once: a program run without the engine would stop on every call.
    EXPECT_EQ((std::vector<int>{1, -5, -5}), DrawScript::Put());
    ASSERT_EQ(1u, DrawModule::Shown().size());
    // Fill is the first call refused, so the warning names it. Load gets the same -5 afterwards
    // but adds no text.
    EXPECT_EQ("Draw::Fill : " SJIS_NOT_READY, DrawModule::Shown()[0].second);

    // A new load says it again.
    DrawModule::Shown().clear();
    // Another script object loads the plug-in's functions anew while the first one is still in
    // scope, and that is enough for the reason to be shown again.
    DrawScript again;
    ASSERT_EQ(0, again.Compile("function main() { Test::Put(Draw::Free(1)); }\n"));
    again.Run(nullptr);
    EXPECT_EQ(std::vector<int>{-5}, DrawScript::Put());
    ASSERT_EQ(1u, DrawModule::Shown().size());
    // Free is the first refused call of this program, so the warning now carries its name.
    EXPECT_EQ("Draw::Free : " SJIS_NOT_READY, DrawModule::Shown()[0].second);
}

// What a script leaves behind is given back at UninitializeScript, and the
// next program starts with no handle of the previous one.
TEST_F(DrawErrorsTest, UnloadReleasesEverythingAndHandlesDoNotSurviveIt) {
    // One manager serves both programs, so its counts cover the first unload and the second run
    // together. It is declared before the scripts and so outlives them.
    TestPlugInManager manager(16, 12);
    DrawScript first;
    ASSERT_TRUE(first.CompileAndRun("function main() {\n"
                                    "  int i;\n"
                                    "  for (i = 0; i < 20; i++) { Draw::Create(8, 8, DRAW_RGBX); }\n"
                                    "  Draw::CreateFont(\"\", 12, FONT_SMOOTH);\n"
                                    "  Test::Put(Draw::Create(2, 2, DRAW_RGB));\n"
                                    "}\n",
                                    &manager));
    ASSERT_EQ(1u, DrawScript::Put().size());
    // The number is copied out now, because the second program is built around it after its image
    // is gone.
    const int handle = DrawScript::Put()[0];
    // Twenty images from the loop and the one that was put make 21; the manager's back buffer is
    // not among them. The script frees none of them itself.
    EXPECT_EQ(21, manager.LiveImages());
    EXPECT_EQ(1, manager.LiveFonts());
    // Unloaded explicitly, so that the counts can be checked while the manager is still there and
    // before the second program starts.
    first.Unload();
    EXPECT_EQ(0, manager.LiveImages());
    EXPECT_EQ(0, manager.LiveFonts());
    EXPECT_EQ(0, manager.foreignDestroys);

    DrawScript second;
    // The old handle is written into the source as a plain number. This program creates nothing,
    // so the lookup must fail with -2 instead of reaching an image of the first program.
    ASSERT_TRUE(second.CompileAndRun("function main() { Test::Put(Draw::GetWidth(" + std::to_string(handle) +
                                         ")); }\n",
                                     &manager));
    EXPECT_EQ(std::vector<int>{-2}, DrawScript::Put());
    // Creating images and fonts and asking for a width does not touch the screen, so neither
    // program may have reported a changed area.
    EXPECT_TRUE(manager.dirty.rects.empty());
}

}  // namespace
