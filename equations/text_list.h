#pragma once
// One list of the equation table: its byte strings kept end to end in one buffer, with
// the end of each entry beside it. A short entry costs its bytes and four more, where a
// std::string costs 32 and more; a million-row table stays within a small multiple of its
// file. Entries are read as views, valid until the list next changes.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace torvik::equations {

class TextList {
 public:
  using size_type = std::size_t;
  using value_type = std::string_view;

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    std::string_view operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const const_iterator& other) const = default;

   private:
    friend class TextList;
    const_iterator(const TextList* list, size_type index) : list_(list), index_(index) {}
    const TextList* list_ = nullptr;
    size_type index_ = 0;
  };
  using iterator = const_iterator;

  TextList() = default;
  TextList(std::initializer_list<std::string_view> entries);

  size_type size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_type index) const {
    const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_.data() + begin, ends_[index] - begin);
  }
  // Throws std::out_of_range for an index outside the list.
  std::string_view at(size_type index) const;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // The changes throw std::length_error where the list's bytes would pass 4 GiB.
  void push_back(std::string_view entry);
  void replace(size_type index, std::string_view entry);
  void erase(size_type index);
  // Room for `entries` more entries of `bytes` bytes in all, so that a reader that knows
  // its sizes allocates once.
  void reserve(size_type entries, size_type bytes);

  // The layout has no slack between entries, so equal lists hold equal buffers.
  bool operator==(const TextList& other) const = default;

 private:
  void CheckRoom(size_type added) const;
  void ShiftEnds(size_type from, std::int64_t delta);

  std::string bytes_;
  std::vector<std::uint32_t> ends_;
};

}  // namespace torvik::equations
