// An environment variable set (or removed) for a scope's life and restored after, for tests of
// what a library reads from the environment (SDL's driver, the temp folder).
#pragma once

#include <optional>
#include <string>

namespace test_support {

class ScopedEnv {
 public:
  // Sets `name` to `value`, or removes it when there is none.
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace test_support
