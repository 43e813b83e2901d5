// The range statements of the listing commands: which spans of `triggers`
// lie in a range of instants asked, written so that an index serves them,
// and, for the day views, the pieces of spans that run over a midnight of
// the range. Pure text; the statements run where the caller binds them,
// with the connection locked by the caller.
#pragma once

#include <string>
#include <string_view>

namespace tamolu::commands::select_support {

// Whether a row's stored dates lie outside the range, compared as the range
// statements compare them; the reader cuts those ends. The unary + only
// spares the column's numeric affinity a conversion attempt on the bound
// text for every row: a stored-form text never looks numeric, so it stays a
// text either way and every comparison comes out the same.
inline constexpr std::string_view kCutColumns = "+triggers.date_from < ?1, +triggers.date_to > ?2";

// `head` + the ids of the spans within ?1..?2 + `tail`.
std::string with_range(std::string_view head, std::string_view tail);

// As with_range, with the ids of the spans a day view also shows cut to the
// range; bound as DayWindow::bind binds ?1..?6 (select_day_window.h).
std::string with_day_range(std::string_view head, std::string_view tail);

// The rows of with_day_range's statements as one condition on a row of
// `triggers`: their branches' conditions, joined by OR (the branches are
// disjoint, so a row meets at most one). For a walk of the table in id
// order, where a range holds most of the spans.
std::string day_range_condition();

}  // namespace tamolu::commands::select_support
