#include "base/keyword_text.h"

namespace tamolu {

Status check_keyword_text(std::string_view text) {
  // The length first: it needs no scan of the text.
  if (text.size() > kMaxKeywordBytes) return make_error(kLongKeywordText);
  if (text.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos)
    return make_error(kBlankKeywordText);
  return {};
}

}  // namespace tamolu
