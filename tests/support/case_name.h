#pragma once
// Names each row of a TEST_P table by the row's own `name`, so a failure says which case.

#include <gtest/gtest.h>

#include <string>

namespace torvik::test {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& row) const {
    return std::string(row.param.name);
  }
};

}  // namespace torvik::test
