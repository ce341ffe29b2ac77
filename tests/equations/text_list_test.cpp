// The compact list of byte strings behind each column of the equation table.

#include "equations/text_list.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvik::equations {
namespace {

std::vector<std::string> Entries(const TextList& list) {
  return {list.begin(), list.end()};
}

// Edits at the front, middle and end shift every later entry; a vector of strings is the
// reference. Texts of every length from empty up, with NUL and non-ASCII bytes.
TEST(TextList, FollowsAVectorOfStringsThroughRandomEdits) {
  std::mt19937 random(20261231);
  const auto text = [&random] {
    std::string t(random() % 9, '\0');
    for (char& c : t) c = static_cast<char>(random() % 256);
    return t;
  };
  TextList list;
  std::vector<std::string> model;
  for (int step = 0; step < 3000; ++step) {
    const std::size_t choice = random() % 4;
    if (model.empty() || choice < 2) {
      model.push_back(text());
      list.push_back(model.back());
    } else {
      const std::size_t index = random() % model.size();
      if (choice == 2) {
        model[index] = text();
        list.replace(index, model[index]);
      } else {
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
        list.erase(index);
      }
    }
    ASSERT_EQ(Entries(list), model) << "after step " << step;
  }
  // However it was reached, the same content compares equal.
  TextList rebuilt;
  for (const std::string& entry : model) rebuilt.push_back(entry);
  EXPECT_EQ(list, rebuilt);
  rebuilt.replace(0, std::string(rebuilt[0]) + "x");
  EXPECT_NE(list, rebuilt);
}

TEST(TextList, IndexOutsideTheListThrowsAndChangesNothing) {
  TextList list = {"0", "", "-1"};
  EXPECT_THROW(list.at(3), std::out_of_range);
  EXPECT_THROW(list.replace(3, "x"), std::out_of_range);
  EXPECT_THROW(list.erase(3), std::out_of_range);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"0", "", "-1"}));
}

}  // namespace
}  // namespace torvik::equations
