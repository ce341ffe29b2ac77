/*
 * Checks Graphics through its public calls, with a display.drv in a scratch folder choosing the
 * device. Image tests draw, close and then count the lit pixels of the file that closing wrote.
 * Window tests run on SDL's dummy video driver and push events into SDL's queue to see which of
 * them end the wait. The last test covers how a file name is shown in the message for a failed
 * write.
 */
#include "graphics.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <ostream>
#include <string>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "test_support.h"

namespace torvikdos {
namespace {

using testing::LitPixels;
using testing::ScratchFolder;

class ImageDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The image device must work with no display at all.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    folder_.Write("display.drv", "device=image\nfile=picture.bmp\n");
    graphics_.Open(folder_.Path().string());
    ASSERT_TRUE(graphics_.IsOpen());
  }

  // The picture is written by Close, so all drawing has to come before this call. An empty string
  // from Close means success.
  LitPixels CloseAndLoad() {
    EXPECT_EQ(graphics_.Close(), "");
    return LitPixels::Load(folder_.Path() / "picture.bmp");
  }

  // Declared before graphics_, so the folder is destroyed after it.
  ScratchFolder folder_;
  Graphics graphics_;
};

TEST_F(ImageDevice, WritesBlackPictureOfScreenSizeOnClose) {
  // Rows count from 0, so 480 rows end at 479.
  EXPECT_EQ(graphics_.MaxY(), 479);
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "picture.bmp"));
  const LitPixels picture = CloseAndLoad();
  EXPECT_EQ(picture.Width(), 640);
  EXPECT_EQ(picture.Height(), 480);
  EXPECT_EQ(picture.Count(), 0);
}

TEST_F(ImageDevice, LineDrawsBothEndPointsAndMovesCurrentPoint) {
  graphics_.MoveTo(2, 3);
  graphics_.LineTo(6, 3);
  graphics_.LineTo(6, 5);
  const LitPixels picture = CloseAndLoad();
  // Five pixels on row 3 and two below them; the corner (6, 3) belongs to both lines but counts
  // once.
  EXPECT_EQ(picture.Count(), 7);
  for (int x = 2; x <= 6; ++x) EXPECT_TRUE(picture.At(x, 3)) << x;
  EXPECT_TRUE(picture.At(6, 4));
  EXPECT_TRUE(picture.At(6, 5));
}

TEST_F(ImageDevice, SteepLineTakesOnePixelPerRow) {
  graphics_.MoveTo(0, 240);
  graphics_.LineTo(1, 100);
  const LitPixels picture = CloseAndLoad();
  // Rows 100 to 240 make 141. With one of the two columns lit in every row, that total leaves no
  // pixel anywhere else. Where the line changes column is left open.
  EXPECT_EQ(picture.Count(), 141);
  EXPECT_TRUE(picture.At(0, 240));
  EXPECT_TRUE(picture.At(1, 100));
  for (int y = 100; y <= 240; ++y) {
    EXPECT_NE(picture.At(0, y), picture.At(1, y)) << "row " << y;
  }
}

TEST_F(ImageDevice, LinesAreClippedToTheScreen) {
  graphics_.MoveTo(630, 10);
  graphics_.LineTo(650, 10);  // runs off the right edge
  graphics_.MoveTo(5, -30);
  graphics_.LineTo(5, 2);  // comes in from above
  graphics_.MoveTo(-10, -10);
  graphics_.LineTo(-1, 600);  // wholly beside the screen
  graphics_.MoveTo(700, 479);
  graphics_.LineTo(0, 479);  // starts beyond the edge, ends on the bottom row
  const LitPixels picture = CloseAndLoad();
  EXPECT_EQ(picture.RowsOfColumn(5), (std::vector<int>{0, 1, 2, 479}));
  for (int x = 630; x <= 639; ++x) EXPECT_TRUE(picture.At(x, 10)) << x;
  // Column 5 gives rows 0 to 2, the right edge gives x 630 to 639, and the bottom row is full: 653
  // in all. The line beside the screen adds nothing, and (5, 479) is counted with the bottom row.
  EXPECT_EQ(picture.Count(), 3 + 10 + 640);
}

TEST(GraphicsOpen, FailsWithoutUsableDriverFile) {
  struct Case {
    const char* name;
    const char* driver;  // nullptr: no driver file
  };
  // The third file is well formed, but its folder does not exist: Open must fail already, although
  // the picture is not written before Close.
  for (const Case& c : {Case{"missing", nullptr}, Case{"bad", "device=plotter\n"},
                        Case{"image folder missing", "device=image\nfile=no/such/folder.bmp\n"}}) {
    ScratchFolder folder;
    if (c.driver != nullptr) folder.Write("display.drv", c.driver);
    Graphics graphics;
    graphics.Open(folder.Path().string());
    EXPECT_FALSE(graphics.IsOpen()) << c.name;
  }
}

TEST(GraphicsOpen, WindowWithoutDisplayFails) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  for (const char* driver : {"x11", ""}) {
    ::setenv("SDL_VIDEODRIVER", driver, 1);
    ScratchFolder folder;
    folder.Write("display.drv", "device=window\n");
    Graphics graphics;
    graphics.Open(folder.Path().string());
    EXPECT_FALSE(graphics.IsOpen()) << "SDL_VIDEODRIVER=" << driver;
  }
  ::unsetenv("SDL_VIDEODRIVER");
}

// The dummy driver makes a window without a display. SDL_VIDEODRIVER has to be set before Open,
// and TearDown removes it so that later tests in this process do not inherit it.
class WindowDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    folder_.Write("display.drv", "device=window\n");
    graphics_.Open(folder_.Path().string());
    ASSERT_TRUE(graphics_.IsOpen());
    ASSERT_TRUE(graphics_.HasWindow());
    graphics_.MoveTo(0, 240);
    // x = 640 is one past the last column, so this line needs clipping too.
    graphics_.LineTo(640, 0);
  }
  void TearDown() override {
    EXPECT_EQ(graphics_.Close(), "");
    ::unsetenv("SDL_VIDEODRIVER");
  }

  ScratchFolder folder_;
  Graphics graphics_;
};

TEST_F(WindowDevice, WaitGoesOnWithoutEvents) {
  EXPECT_FALSE(graphics_.PollWindow(0));
}

TEST_F(WindowDevice, EnterInWindowEndsWait) {
  // SDL_PushEvent returns 1 when the event was queued; a filtered event would make the check that
  // follows meaningless.
  for (const SDL_Keycode key : {SDLK_RETURN, SDLK_KP_ENTER}) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_TRUE(graphics_.PollWindow(0)) << key;
  }
  SDL_Event other{};
  other.type = SDL_KEYDOWN;
  other.key.keysym.sym = SDLK_SPACE;
  ASSERT_EQ(SDL_PushEvent(&other), 1);
  // This also shows that the Enter presses were taken off the queue, as one left behind would end
  // the wait here.
  EXPECT_FALSE(graphics_.PollWindow(0));
}

// Closing can arrive as a window event or as SDL_QUIT, and either one alone must end the wait.
TEST_F(WindowDevice, ClosingWindowEndsWait) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  EXPECT_TRUE(graphics_.PollWindow(0));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_TRUE(graphics_.PollWindow(0));
}

// The picture's name in the failure message: no control character reaches the terminal,
// C1 ones (CSI among them) in their UTF-8 form included, and a long name is cut after 200
// characters, a multibyte one counting once.
TEST(CannotWriteMessage, NameIsEscapedAndCut) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const std::string cyrillic = "\xd0\xaf";  // "Я", two bytes
  std::string longName;
  // 201 characters are 402 bytes, so a cut that counted bytes would keep about half of the 200
  // expected.
  for (int k = 0; k < 201; ++k) longName += cyrillic;
  std::string cutName;
  for (int k = 0; k < 200; ++k) cutName += cyrillic;
  // The literal with the C1 character is split because a hex escape would swallow the digits 31
  // after it. U+00A0 comes just after the C1 range and must pass unchanged.
  for (const Case& c :
       {Case{"\x1b[2J.bmp", "\\x1b[2J.bmp"}, Case{"a\x7f\tb.bmp", "a\\x7f\\x09b.bmp"},
        Case{"\xc2\x9b"
             "31m.bmp",
             "\\u009b31m.bmp"},
        Case{"\xc2\xa0" + cyrillic + ".bmp", "\xc2\xa0" + cyrillic + ".bmp"},
        Case{longName, cutName + "…"}}) {
    EXPECT_EQ(CannotWriteMessage(c.name, "Permission denied"),
              "TorvikDos: cannot write " + c.shown + ": Permission denied")
        << c.shown;
  }
}

}  // namespace
}  // namespace torvikdos
