// The raster screen of TorvikDos: 640 x 480, white on black, origin at the top left.
//
// Opening reads the driver file "display.drv" in the driver directory (see driver_file.h).
// The window device shows an SDL window; the image device draws into a memory surface and
// writes it as a BMP file when graphics are closed (whole or not at all, see whole_file.h),
// so it needs no display at all. When opening fails the layer stays closed and the first
// drawing operation writes "BGI Error: Graphics not initialized (use InitGraph)" and ends
// the program with status 1; where the failure has a reason (a picture file that cannot be
// written, a driver path too long), that goes to standard error first.
#pragma once

#include <filesystem>
#include <string>

struct SDL_Surface;
struct SDL_Window;

namespace torvikdos {

// "TorvikDos: cannot write FILE: REASON", the file's name made safe to print.
std::string CannotWriteMessage(const std::string& file, const std::string& reason);

class Graphics {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kErrorStatus = 1;

  Graphics() = default;
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  ~Graphics();

  // An empty directory means the current one. Failure leaves the layer closed.
  void Open(const std::string& driverDirectory);
  // Graphics that could not even be asked for; `reason` is told at the first drawing.
  void NoteOpenFailure(const std::string& reason);
  bool IsOpen() const { return canvas_ != nullptr; }

  int MaxY() const;
  void MoveTo(int x, int y);
  // A line from the current point to (x, y), both end points drawn, clipped to the screen;
  // (x, y) becomes the current point.
  void LineTo(int x, int y);

  bool HasWindow() const { return window_ != nullptr; }
  // Shows what was drawn and handles the window's events for up to `maxWaitMs`. True once
  // Enter was pressed in the window or the window was closed.
  bool PollWindow(int maxWaitMs);

  // Leaves graphics; the image device writes its file here. Returns an error message when
  // that fails, else an empty text.
  std::string Close();

 private:
  void RequireOpen() const;
  std::string SaveImage() const;
  void Plot(int x, int y);
  void Present();

  SDL_Surface* canvas_ = nullptr;
  SDL_Window* window_ = nullptr;
  bool videoStarted_ = false;
  bool shown_ = false;
  std::filesystem::path imageFile_;
  std::string failureReason_;
  int currentX_ = 0;
  int currentY_ = 0;
};

}  // namespace torvikdos
