#pragma once
// EXPECT_THROW_MSG(statement, Error, message): the statement throws Error with exactly
// this what(). Our messages are what the user reads, so a test checks the text, not only
// that something threw. ThrownError gives the error itself for checks beyond its text.

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace torvik::test {

template <class Error, class Statement>
::testing::AssertionResult ThrowsWithMessage(Statement&& statement, std::string_view expected,
                                             const char* statementText, const char* errorType) {
  std::string actual;
  try {
    statement();
    actual = "it throws nothing";
  } catch (const Error& error) {
    if (error.what() == expected) return ::testing::AssertionSuccess();
    actual = "it throws \"" + std::string(error.what()) + "\"";
  } catch (const std::exception& other) {
    actual = "it throws another type, \"" + std::string(other.what()) + "\"";
  }
  return ::testing::AssertionFailure() << "Expected: " << statementText << " throws " << errorType
                                       << " \"" << expected << "\"\n  Actual: " << actual;
}

// The Error that the statement throws, or nothing when it throws none (any other
// exception propagates to the test).
template <class Error, class Statement>
std::optional<Error> ThrownError(Statement&& statement) {
  try {
    statement();
  } catch (const Error& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace torvik::test

#define TORVIK_THROW_MSG_(statement, Error, expected_message, fail)                               \
  GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                   \
  if (const ::testing::AssertionResult torvik_thrown_ = ::torvik::test::ThrowsWithMessage<Error>( \
          [&] { static_cast<void>(statement); }, (expected_message), #statement, #Error))         \
    ;                                                                                             \
  else                                                                                            \
    fail(torvik_thrown_.message())

#define EXPECT_THROW_MSG(statement, Error, expected_message) \
  TORVIK_THROW_MSG_(statement, Error, expected_message, GTEST_NONFATAL_FAILURE_)
#define ASSERT_THROW_MSG(statement, Error, expected_message) \
  TORVIK_THROW_MSG_(statement, Error, expected_message, GTEST_FATAL_FAILURE_)
