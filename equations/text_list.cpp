/*
 * Packs byte strings into one buffer and finds each by the offsets where its predecessor and it
 * end. A change checks for room if it adds bytes, edits the buffer, then brings the ends back in
 * step.
 */
#include "equations/text_list.h"

#include <limits>
#include <stdexcept>

namespace torvik::equations {

namespace {
// The ends are stored in 32 bits, so no offset may exceed this.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();
}  // namespace

TextList::TextList(std::initializer_list<std::string_view> entries) {
  for (std::string_view entry : entries) push_back(entry);
}

std::string_view TextList::at(size_type index) const {
  if (index >= size()) throw std::out_of_range("TextList::at: index outside the list");
  return (*this)[index];
}

void TextList::push_back(std::string_view entry) {
  CheckRoom(entry.size());
  bytes_.append(entry);
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

void TextList::replace(size_type index, std::string_view entry) {
  const std::string_view old = at(index);
  if (entry.size() > old.size()) CheckRoom(entry.size() - old.size());
  // Worked out before the edit, while old still points into the buffer.
  const auto begin = static_cast<size_type>(old.data() - bytes_.data());
  const size_type oldSize = old.size();
  bytes_.replace(begin, oldSize, entry);
  // With ends 2, 5, 9, replacing entry 1 by a single byte shifts by -2 and gives 2, 3, 7.
  ShiftEnds(index, static_cast<std::int64_t>(entry.size()) - static_cast<std::int64_t>(oldSize));
}

void TextList::erase(size_type index) {
  const std::string_view old = at(index);
  const auto begin = static_cast<size_type>(old.data() - bytes_.data());
  const size_type oldSize = old.size();
  bytes_.erase(begin, oldSize);
  ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(index));
  // The next entry has moved into this index, so shifting starts here: 2, 5, 9 without entry 1
  // becomes 2, 6.
  ShiftEnds(index, -static_cast<std::int64_t>(oldSize));
}

void TextList::reserve(size_type entries, size_type bytes) {
  ends_.reserve(ends_.size() + entries);
  bytes_.reserve(bytes_.size() + bytes);
}

void TextList::CheckRoom(size_type added) const {
  // Subtracting from the limit cannot wrap, whereas adding a huge size could.
  if (added > kMaxBytes - bytes_.size())
    throw std::length_error("TextList: a list's texts cannot pass 4 GiB");
}

void TextList::ShiftEnds(size_type from, std::int64_t delta) {
  if (delta == 0) return;
  for (size_type i = from; i < ends_.size(); ++i)
    ends_[i] = static_cast<std::uint32_t>(static_cast<std::int64_t>(ends_[i]) + delta);
}

}  // namespace torvik::equations
