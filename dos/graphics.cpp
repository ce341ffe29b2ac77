/*
 * Draws white lines on a black canvas in memory and delivers it to an SDL window or a BMP file, as
 * the driver file says. Open picks the target and creates the canvas; MoveTo and LineTo then share
 * a current point, and LineTo clears shown_ so that PollWindow copies the canvas to the window at
 * its next call. In image mode the file is written by Close alone. A failed Open returns quietly,
 * and the next call that needs graphics ends the program through RequireOpen.
 */
#include "graphics.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "driver_file.h"
#include "whole_file.h"

namespace torvikdos {

namespace {

std::optional<DriverSettings> ReadDriverFile(const std::filesystem::path& file) {
  constexpr std::streamsize kMaxSize = 4096;  // a driver file is a few short lines
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than the limit is asked for, so that a file of exactly 4096 bytes can be told
  // from a longer one.
  std::string text(kMaxSize + 1, '\0');
  in.read(text.data(), kMaxSize + 1);
  // A file shorter than the buffer sets the stream's fail and end bits but not the bad bit, so
  // testing bad() lets the normal short read through.
  if (in.bad() || in.gcount() > kMaxSize) return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  return ParseDriverFile(text);
}

// SDL falls back to drivers that show nothing when there is no display; that counts as no
// display unless such a driver was asked for by name (SDL_VIDEODRIVER, as tests do).
bool ShowsNothingUnasked() {
  const std::string_view current = SDL_GetCurrentVideoDriver();
  if (current != "offscreen" && current != "dummy") return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return asked == nullptr || SDL_strcasecmp(asked, current.data()) != 0;
}

void WriteError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A text from a file or the keyboard in a message: control characters escaped, so none
// reaches the terminal, and cut after 200 characters.
std::string Echoed(std::string_view text) {
  constexpr std::size_t kEchoLimit = 200;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut falls
    // between characters: the first byte of the 201st ends the text with an ellipsis.
    if ((byte & 0xC0) != 0x80 && characters++ == kEchoLimit) return out + "…";
    const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      // The two halves of the byte become hex digits: 0x1B, the escape character, comes out as
      // \x1b.
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      // U+0080 to U+009F: the C1 controls, CSI among them.
      out += {'\\', 'u', '0', '0', kHex[next >> 4], kHex[next & 0xF]};
      ++at;
    } else {
      out += text[at];
    }
  }
  return out;
}

// An encoded picture fits in the pixels at 4 bytes each and a header.
constexpr std::size_t kMaxBmpSize =
    static_cast<std::size_t>(Graphics::kWidth) * Graphics::kHeight * 4 + 1024;

}  // namespace

std::string CannotWriteMessage(const std::string& file, const std::string& reason) {
  return "TorvikDos: cannot write " + Echoed(file) + ": " + reason;
}

// Releases what is still held, without saving a picture. After Close the members are null and
// nothing is released twice.
Graphics::~Graphics() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
}

void Graphics::Open(const std::string& driverDirectory) {
  if (IsOpen()) return;
  const std::filesystem::path directory(driverDirectory);
  const std::optional<DriverSettings> settings = ReadDriverFile(directory / kDriverFileName);
  if (!settings) return;

  if (settings->device == DriverSettings::Device::kImage) {
    imageFile_ = directory / settings->imageFile;
    // Checked before any drawing, so that an unwritable file is noticed now and not after the
    // whole picture is done. The reason is kept for RequireOpen to print.
    if (const std::string reason = CannotWriteReason(imageFile_); !reason.empty()) {
      failureReason_ = CannotWriteMessage(imageFile_.string(), reason);
      return;
    }
  } else {
    // The console handles Ctrl-C itself; SDL must not turn it into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    videoStarted_ = true;
    if (ShowsNothingUnasked()) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoStarted_ = false;
      return;
    }
    window_ = SDL_CreateWindow("TorvikDos", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                               kHeight, SDL_WINDOW_SHOWN);
    if (window_ == nullptr) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoStarted_ = false;
      return;
    }
  }
  // A memory surface needs no video subsystem; it starts out black.
  canvas_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  if (canvas_ == nullptr) {
    // Also takes down a window that was just created. With no canvas, Close writes no image.
    Close();
    return;
  }
  SDL_FillRect(canvas_, nullptr, SDL_MapRGB(canvas_->format, 0, 0, 0));
  currentX_ = 0;
  currentY_ = 0;
}

// Lets a caller supply the reason that RequireOpen prints; it replaces an earlier one.
void Graphics::NoteOpenFailure(const std::string& reason) {
  failureReason_ = reason;
}

// Either returns with graphics open or does not return at all, so the callers may use the canvas
// without a check of their own. The reason goes to standard error, the BGI line to standard
// output.
void Graphics::RequireOpen() const {
  if (IsOpen()) return;
  if (!failureReason_.empty()) WriteError(failureReason_ + "\n");
  static constexpr std::string_view kMessage =
      "BGI Error: Graphics not initialized (use InitGraph)\n";
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, kMessage.data(), kMessage.size());
  std::exit(kErrorStatus);
}

int Graphics::MaxY() const {
  RequireOpen();
  return kHeight - 1;
}

void Graphics::MoveTo(int x, int y) {
  RequireOpen();
  currentX_ = x;
  currentY_ = y;
}

void Graphics::Plot(int x, int y) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  // The pitch is the length of a row in bytes, which may exceed the pixels' own size, so the row
  // is found with a byte pointer and only then read as 32-bit pixels.
  auto* row =
      static_cast<Uint8*>(canvas_->pixels) + static_cast<std::ptrdiff_t>(y) * canvas_->pitch;
  reinterpret_cast<Uint32*>(row)[x] = SDL_MapRGB(canvas_->format, 255, 255, 255);
}

void Graphics::LineTo(int x, int y) {
  RequireOpen();
  const int x0 = currentX_;
  const int y0 = currentY_;
  // The current point moves even when nothing is visible, so the next line starts from the right
  // place.
  currentX_ = x;
  currentY_ = y;
  // A line wholly beside the screen leaves no pixel.
  if ((x0 < 0 && x < 0) || (y0 < 0 && y < 0) || (x0 >= kWidth && x >= kWidth) ||
      (y0 >= kHeight && y >= kHeight)) {
    return;
  }
  // Bresenham over the whole line, so that clipping never moves a visible pixel.
  const long long dx = std::llabs(static_cast<long long>(x) - x0);
  // dy is kept negative, so one error term serves both axes. The differences are taken in long
  // long because two far apart int coordinates could overflow int.
  const long long dy = -std::llabs(static_cast<long long>(y) - y0);
  const int stepX = x0 < x ? 1 : -1;
  const int stepY = y0 < y ? 1 : -1;
  long long error = dx + dy;
  int px = x0;
  int py = y0;
  for (;;) {
    Plot(px, py);
    if (px == x && py == y) break;
    // Both tests use this one value, so a single pass can step in x and in y. From (0,0) to (3,1),
    // dx is 3, dy is -1 and error starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1).
    const long long twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      px += stepX;
    }
    if (twice <= dx) {
      error += dx;
      py += stepY;
    }
  }
  shown_ = false;
}

void Graphics::Present() {
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  // shown_ stays false here, so the next PollWindow tries again.
  if (screen == nullptr) return;
  SDL_BlitSurface(canvas_, nullptr, screen, nullptr);
  SDL_UpdateWindowSurface(window_);
  shown_ = true;
}

bool Graphics::PollWindow(int maxWaitMs) {
  if (window_ == nullptr) return false;
  if (!shown_) Present();
  bool ended = false;
  SDL_Event event;
  // Only the first event is waited for, up to maxWaitMs; the rest of the queue is then emptied
  // without blocking, even after an event that ends the wait.
  int got = SDL_WaitEventTimeout(&event, maxWaitMs);
  while (got != 0) {
    switch (event.type) {
      case SDL_QUIT:
        ended = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) ended = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          shown_ = false;
        }
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
          ended = true;
        }
        break;
      default:
        break;
    }
    got = SDL_PollEvent(&event);
  }
  // An expose or size event in the loop has cleared shown_, so the picture is put back before
  // returning.
  if (!shown_) Present();
  return ended;
}

std::string Graphics::Close() {
  std::string error;
  if (canvas_ != nullptr && window_ == nullptr && !imageFile_.empty()) {
    // Must come before the canvas is freed. An empty result means that nothing went wrong, or that
    // there was no image to write.
    error = SaveImage();
  }
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
  if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
  canvas_ = nullptr;
  imageFile_.clear();
  return error;
}

std::string Graphics::SaveImage() const {
  std::string bytes(kMaxBmpSize, '\0');
  SDL_RWops* memory = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  // The last argument 0 keeps the memory stream open, because its position after saving gives the
  // length of the encoded picture.
  if (memory == nullptr || SDL_SaveBMP_RW(canvas_, memory, 0) != 0) {
    if (memory != nullptr) SDL_RWclose(memory);
    return CannotWriteMessage(imageFile_.string(), SDL_GetError());
  }
  bytes.resize(static_cast<std::size_t>(SDL_RWtell(memory)));
  SDL_RWclose(memory);
  // The file is touched only once the encoding has succeeded, so a failed encoding leaves it as it
  // was.
  const std::string reason = WriteWholeFile(imageFile_, bytes);
  return reason.empty() ? std::string() : CannotWriteMessage(imageFile_.string(), reason);
}

}  // namespace torvikdos
