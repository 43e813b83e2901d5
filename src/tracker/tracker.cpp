#include "tracker/tracker.h"

#include <cstdio>
#include <utility>

#include "app/app.h"
#include "app/run_guarded.h"

namespace tamolu::tracker {

namespace {

constexpr uint64_t kIdleSeconds = 300;

void reset(TrackerState& state, db::Instant now) {
  state.current = WindowRecord{};
  state.current.date_from = now;
  state.current.date_to = now;
  state.productivity = 2;
  state.kept_keyword_ids.clear();
  state.kept_category_ids.clear();
}

Status handle_window(App& app, TrackerState& state, WindowRecord record) {
  // While the user is away every sample replaces the open span, so the time
  // away is never booked. The match the span had when idleness began is
  // kept and booked with the first span that closes afterwards.
  if (app.idle_seconds.load() >= kIdleSeconds) {
    state.current = std::move(record);
    return {};
  }

  if (record.title == state.current.title) return {};

  // A window whose process could not be read says nothing about the work:
  // the open span goes on, but it no longer counts as matched.
  if (!record.executable_name || record.executable_name->empty()) {
    state.kept_keyword_ids.clear();
    state.kept_category_ids.clear();
    return {};
  }

  // Matching needs only the in-memory matcher; its locks are released
  // before the connection is taken below.
  SpanMatch match = match_record(*app.state, record);

  std::vector<int64_t> booked_keywords =
      std::exchange(state.kept_keyword_ids, std::move(match.keyword_ids));
  std::vector<int64_t> booked_categories =
      std::exchange(state.kept_category_ids, std::move(match.category_ids));

  WindowRecord closed = std::move(state.current);
  closed.date_to = record.date_from;
  closed.seconds = db::whole_seconds_between(closed.date_from, closed.date_to);
  if (closed.seconds <= 0) {
    // Two samples within one second, or a clock set back: nothing to book.
    state.current = std::move(record);
    return {};
  }

  const bool focused = is_focused(state.productivity, match.productivity, closed.seconds);
  const int64_t payload = record.seconds;
  state.current = std::move(record);
  state.productivity = match.productivity;

  {
    auto conn = app.state->connection.lock();
    auto stored = store_span(*conn, closed, focused, std::move(booked_keywords),
                             std::move(booked_categories));
    if (!stored) return stored.error();
  }
  // Emitted after the connection is released: the shell hands events to
  // the main thread, which must never wait for the tracker's lock.
  return emit_new_window_data(app, payload);
}

}  // namespace

TrackerState start_state(db::Instant now) {
  TrackerState state;
  reset(state, now);
  return state;
}

Status run_tracker_step(App& app, TrackerState& state) {
  TrackerMessage message = app.tracker_channel.receive();
  if (std::holds_alternative<Suspend>(message)) return {};
  if (std::holds_alternative<Resume>(message)) {
    // The span open before the sleep is dropped, not stretched over it.
    reset(state, state.clock ? state.clock() : db::now());
    return {};
  }
  return handle_window(app, state, std::get<WindowRecord>(std::move(message)));
}

void run_tracker_turn(App& app, TrackerState& state) {
  run_guarded(app, [&] {
    Status status = run_tracker_step(app, state);
    if (!status) std::fprintf(stderr, "Error from Tracker Thread: %s\n", status.error_text().c_str());
  });
}

void run_tracker(App& app) {
  TrackerState state = start_state(db::now());
  for (;;) run_tracker_turn(app, state);
}

}  // namespace tamolu::tracker
