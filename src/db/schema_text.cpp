// SQL text of schema objects (schema_text.h). Pure; no lock.
#include "db/schema_text.h"

#include <algorithm>
#include <cctype>

namespace tamolu::db {

std::string quoted_name(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

bool wordish(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '\'' || u >= 0x80;
}

char lower(unsigned char c) { return static_cast<char>(std::tolower(c)); }

// The normalized text as it is written, token by token.
struct Normalized {
  std::string out;
  bool gap = false;  // white space or a comment since the last token

  void emit(const std::string& token) {
    if (token.empty()) return;
    // A blank is kept only where it separates two words.
    if (gap && !out.empty() && wordish(out.back()) && wordish(token.front())) out += ' ';
    out += token;
    gap = false;
  }
};

// A string literal from its opening quote at `i`, kept as it is ('' inside
// is a quote). Answers the position after it.
size_t string_literal(std::string_view sql, size_t i, Normalized& text) {
  const size_t n = sql.size();
  size_t j = i + 1;
  while (j < n) {
    if (sql[j] == '\'') {
      if (j + 1 < n && sql[j + 1] == '\'') {
        j += 2;
        continue;
      }
      break;
    }
    ++j;
  }
  text.emit(std::string(sql.substr(i, std::min(j + 1, n) - i)));
  return j + 1;
}

// A quoted name from its opening quote at `i` ("", `` or []): its letters,
// unquoted, as a word. Answers the position after it.
size_t quoted_identifier(std::string_view sql, size_t i, Normalized& text) {
  const size_t n = sql.size();
  const char close = sql[i] == '[' ? ']' : sql[i];
  std::string name;
  size_t j = i + 1;
  while (j < n) {
    if (sql[j] == close) {
      if (close != ']' && j + 1 < n && sql[j + 1] == close) {
        name += lower(static_cast<unsigned char>(close));
        j += 2;
        continue;
      }
      break;
    }
    name += lower(static_cast<unsigned char>(sql[j]));
    ++j;
  }
  text.emit(name);
  return j + 1;
}

}  // namespace

std::string normalized_sql(std::string_view sql) {
  Normalized text;
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      text.gap = true;
      ++i;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      text.gap = true;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
      text.gap = true;
    } else if (c == '\'') {
      i = string_literal(sql, i, text);
    } else if (c == '"' || c == '`' || c == '[') {
      i = quoted_identifier(sql, i, text);
    } else if (wordish(c)) {
      std::string word;
      while (i < n && wordish(sql[i]) && sql[i] != '\'') word += lower(static_cast<unsigned char>(sql[i++]));
      text.emit(word);
    } else {
      text.emit(std::string(1, c));
      ++i;
    }
  }
  return text.out;
}

}  // namespace tamolu::db
