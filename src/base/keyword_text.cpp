#include "base/keyword_text.h"

namespace tamolu {

bool is_blank_text(std::string_view text) {
  return text.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos;
}

Status check_keyword_text(std::string_view text) {
  // The length first: it needs no scan of the text.
  if (text.size() > kMaxKeywordBytes) return make_error(kLongKeywordText, ErrorKind::kInvalid);
  if (is_blank_text(text)) return make_error(kBlankKeywordText, ErrorKind::kBlank);
  return {};
}

Status check_category_name(std::string_view name) {
  if (is_blank_text(name)) return make_error(kBlankCategoryName, ErrorKind::kBlank);
  return {};
}

}  // namespace tamolu
