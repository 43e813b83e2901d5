// Small pieces the editing commands share: the fixed categories and the
// "rebuild after the lock is released" step.
#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
#include "base/result.h"
#include "commands/args.h"
#include "matcher/matcher.h"

namespace tamolu::commands {

// The tracker books into these two itself; they are never renamed or deleted.
inline constexpr int64_t kUncategorizedCategoryId = 0;
inline constexpr int64_t kFocusCategoryId = 1;

inline bool is_fixed_category(int64_t id) {
  return id == kUncategorizedCategoryId || id == kFocusCategoryId;
}

// Answers `answer` once the matcher has been reloaded, or the rebuild's
// error. The caller must have released the connection lock: the rebuild
// takes it itself.
inline Result<Json> rebuilt_then(App& app, Json answer) {
  if (auto s = matcher::rebuild_matcher(app); !s) return s.error();
  return answer;
}

}  // namespace tamolu::commands
