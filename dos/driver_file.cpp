/*
 * Turns the text of a driver file into settings: one pass over the lines collects the raw values,
 * and the checks that depend on the device come after it, so the order of the keys does not
 * matter. A bad file yields nullopt without telling which rule it broke.
 */
#include "driver_file.h"

#include <algorithm>
#include <cctype>

namespace torvikdos {

namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::optional<DriverSettings> ParseDriverFile(std::string_view text) {
  std::optional<std::string> device;
  std::optional<std::string> file;
  while (!text.empty()) {
    // Without a line end, find gives npos and the minimum is the rest of the text, so an unended
    // last line is read too.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string_view value = Trim(line.substr(equals + 1));
    std::optional<std::string>* slot = key == "device" ? &device : key == "file" ? &file : nullptr;
    // A key given with an empty value fills its slot as well, so repeating it is still refused.
    if (slot == nullptr || slot->has_value()) return std::nullopt;
    *slot = std::string(value);
  }
  if (!device) return std::nullopt;
  DriverSettings settings;
  const std::string name = Lower(*device);
  if (name == "window") {
    settings.device = DriverSettings::Device::kWindow;  // a file line is of no use here
  } else if (name == "image") {
    const std::string lowerFile = file ? Lower(*file) : std::string();
    // The length test refuses a bare ".bmp". The lower-case copy serves this check only; the
    // settings keep the name's own case.
    if (lowerFile.size() <= 4 || !lowerFile.ends_with(".bmp")) return std::nullopt;
    settings.device = DriverSettings::Device::kImage;
    settings.imageFile = *file;
  } else {
    return std::nullopt;
  }
  return settings;
}

}  // namespace torvikdos
