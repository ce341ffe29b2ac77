// The graphics driver file "display.drv": text lines of key=value that choose where the
// picture goes.
//
//   device=window            a 640 x 480 window (needs a display)
//   device=image             a 640 x 480 picture written when graphics are closed ...
//   file=NAME.bmp            ... into this BMP file, relative to the driver directory
//
// Blank lines and lines starting with "#" or ";" are ignored; keys and the device name are
// not case-sensitive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvikdos {

inline constexpr std::string_view kDriverFileName = "display.drv";

struct DriverSettings {
  enum class Device { kWindow, kImage };
  Device device = Device::kWindow;
  std::string imageFile;  // kImage only
};

// nullopt for a bad file: an unknown or repeated key, a line without "=", no device, an
// unknown device, or an image device without a file name ending in ".bmp".
std::optional<DriverSettings> ParseDriverFile(std::string_view text);

}  // namespace torvikdos
