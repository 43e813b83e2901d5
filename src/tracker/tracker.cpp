#include "tracker/tracker.h"

#include <cstdio>
#include <utility>

#include "app/app.h"
#include "app/run_guarded.h"
#include "platforms/sample_rule.h"

namespace tamolu::tracker {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Network time corrections slew the clock by far less than this; a larger
// difference between the wall and the monotonic clock over one span is a
// jump (a user setting the clock, a step by the time service).
constexpr std::chrono::seconds kClockSlack{2};

void reset(TrackerState& state, db::Instant now, SteadyClock::time_point steady_now,
           uint64_t generation) {
  state.current = WindowRecord{};
  state.current.date_from = now;
  state.current.date_to = now;
  state.current.steady = steady_now;
  state.productivity = 2;
  state.kept_keyword_ids.clear();
  state.kept_category_ids.clear();
  state.generation = generation;
}

bool has_steady(const WindowRecord& r) { return r.steady.time_since_epoch().count() != 0; }

// Ends `span` at `end` (the wall time of the sample that closes it), unless
// the wall clock moved by more than the monotonic clock did: then the span
// lasted what really passed, counted from its start. So a forward jump is
// not booked as activity, and a backward one does not lose the span.
void close_at(WindowRecord& span, db::Instant end, SteadyClock::time_point steady_end) {
  span.date_to = end;
  if (has_steady(span) && steady_end.time_since_epoch().count() != 0) {
    auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(steady_end - span.steady);
    auto wall = span.date_to - span.date_from;
    auto gap = wall > real ? wall - real : real - wall;
    if (gap > kClockSlack) span.date_to = span.date_from + std::max(real, real.zero());
  }
  span.seconds = db::whole_seconds_between(span.date_from, span.date_to);
}

// A span with neither title nor program is the placeholder the tracker
// starts with (and restarts with after a sleep): no window was seen in it.
bool says_nothing(const WindowRecord& span) {
  return !span.title && (!span.executable_name || span.executable_name->empty());
}

Status emit_held_up(App& app, const TrackerState& state) {
  if (!app.shell) return {};
  nlohmann::ordered_json payload = nullptr;
  if (!state.backlog.empty()) {
    payload = nlohmann::ordered_json::object();
    payload["reason"] = state.held_up_reason;
    payload["waiting"] = state.backlog.size();
    payload["dropped"] = state.dropped;
  }
  return app.shell->emit("recordingHeldUp", payload);
}

// Offers the waiting spans to the database, oldest first, each in its own
// transaction under the connection lock, which is taken per span so that
// the page's calls go on between them. SQLite is not let wait on another
// program's lock while the connection lock is held (it would hold every
// call of the page with it) unless `wait` says so; a span refused for a
// passing reason stays first in line and the rest wait behind it. A span
// matched against data that has since been replaced is given up.
Status store_waiting(App& app, TrackerState& state, std::chrono::milliseconds wait) {
  state.next_retry = state.steady_clock() + kRetryInterval;
  bool stored_any = false;
  std::optional<Error> failure;
  std::string reason;
  while (!state.backlog.empty()) {
    ClosedSpan& next = state.backlog.front();
    std::optional<Result<int64_t>> stored;
    {
      auto conn = app.state->connection.lock();
      if (next.generation == app.data_generation.load()) {
        conn->set_busy_timeout(wait);
        stored = store_span(*conn, next.span, next.focused, next.keyword_ids, next.category_ids);
        conn->set_busy_timeout(db::kBusyTimeout);
      }
    }
    if (stored && !*stored && db::is_passing_error(stored->error())) {
      reason = stored->error_text();
      break;
    }
    if (stored && *stored) stored_any = true;
    if (stored && !*stored) failure = stored->error();
    state.backlog.pop_front();
  }

  Status emitted;
  // Emitted after the connection is released: the shell hands events to
  // the main thread, which must never wait for the tracker's lock.
  if (stored_any) emitted = emit_new_window_data(app, 0);
  if (!state.backlog.empty()) {
    if (state.held_up_reason.empty())
      std::fprintf(stderr, "Recording is held up, spans wait to be stored: %s\n", reason.c_str());
    state.held_up_reason = reason;
    // Again on every try, so a page loaded meanwhile learns it too.
    Status notice = emit_held_up(app, state);
    if (emitted) emitted = notice;
  } else if (!state.held_up_reason.empty()) {
    state.held_up_reason.clear();
    state.dropped = 0;
    Status notice = emit_held_up(app, state);
    if (emitted) emitted = notice;
  }
  if (failure) return *failure;
  return emitted;
}

void keep(TrackerState& state, ClosedSpan span) {
  if (says_nothing(span.span)) return;
  if (state.backlog.size() >= kBacklogLimit) {
    state.backlog.pop_front();
    ++state.dropped;
  }
  state.backlog.push_back(std::move(span));
}

// The record becomes the open span, with its own match.
void open_span(TrackerState& state, WindowRecord record, SpanMatch match, uint64_t generation) {
  state.current = std::move(record);
  state.productivity = match.productivity;
  state.kept_keyword_ids = std::move(match.keyword_ids);
  state.kept_category_ids = std::move(match.category_ids);
  state.generation = generation;
}

SpanMatch match_of(App& app, const WindowRecord& record) {
  // A window whose process could not be read matches nothing.
  if (!record.executable_name || record.executable_name->empty()) return {};
  return match_record(*app.state, record);
}

Status handle_window(App& app, TrackerState& state, WindowRecord record) {
  // While the user is away every sample replaces the open span, so the time
  // away is never booked; the window the user comes back to is booked by
  // its own title, address and program.
  if (app.idle_seconds.load() >= platform::kIdleThresholdSeconds) {
    const bool same_window = record.title == state.current.title &&
                             record.url == state.current.url &&
                             record.executable_name == state.current.executable_name;
    if (same_window) {
      state.current.date_from = state.current.date_to = record.date_from;
      state.current.steady = record.steady;
      return {};
    }
    const uint64_t generation = app.data_generation.load();
    SpanMatch match = match_of(app, record);
    open_span(state, std::move(record), std::move(match), generation);
    return {};
  }

  if (record.title == state.current.title) {
    // The same window again, now with the address its first sample could
    // not read in time (a browser still starting): the open span gets it,
    // and the match that goes with it.
    if (!state.current.url && record.url &&
        record.executable_name == state.current.executable_name) {
      state.current.url = std::move(record.url);
      const uint64_t generation = app.data_generation.load();
      SpanMatch match = match_of(app, state.current);
      state.productivity = match.productivity;
      state.kept_keyword_ids = std::move(match.keyword_ids);
      state.kept_category_ids = std::move(match.category_ids);
      state.generation = generation;
    }
    return {};
  }

  // A window whose process could not be read says nothing about the work:
  // the open span goes on, but it no longer counts as matched.
  if (!record.executable_name || record.executable_name->empty()) {
    state.kept_keyword_ids.clear();
    state.kept_category_ids.clear();
    return {};
  }

  // Read before matching: if the data is replaced meanwhile, the match is
  // of the old data and the span is given up when it closes.
  const uint64_t generation = app.data_generation.load();
  // Matching needs only the in-memory matcher; its locks are released
  // before the connection is taken.
  SpanMatch match = match_record(*app.state, record);

  ClosedSpan closed;
  closed.span = std::move(state.current);
  close_at(closed.span, record.date_from, record.steady);
  if (closed.span.seconds <= 0) {
    // Two samples within one second, or a clock set back: nothing to book.
    const Productivity kept = state.productivity;
    open_span(state, std::move(record), std::move(match), generation);
    state.productivity = kept;
    return {};
  }
  closed.focused = is_focused(state.productivity, match.productivity, closed.span.seconds);
  closed.keyword_ids = std::move(state.kept_keyword_ids);
  closed.category_ids = std::move(state.kept_category_ids);
  closed.generation = state.generation;
  open_span(state, std::move(record), std::move(match), generation);
  keep(state, std::move(closed));
  return store_waiting(app, state, std::chrono::milliseconds(0));
}

// The program is ending: the open span closes now (no sample follows it, so
// it is not focused by the next one), and everything waits for the database
// at most until the deadline.
Status finish(App& app, TrackerState& state, const Finish& request) {
  Status status;
  if (!state.finished) {
    if (app.idle_seconds.load() < platform::kIdleThresholdSeconds) {
      ClosedSpan closed;
      closed.span = state.current;
      close_at(closed.span, state.clock(), state.steady_clock());
      if (closed.span.seconds > 0) {
        closed.keyword_ids = state.kept_keyword_ids;
        closed.category_ids = state.kept_category_ids;
        closed.generation = state.generation;
        keep(state, std::move(closed));
      }
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(request.deadline -
                                                                       SteadyClock::now());
    status = store_waiting(app, state, std::max(left, std::chrono::milliseconds(0)));
    state.finished = true;
  }
  if (request.done) request.done->set_value();
  return status;
}

}  // namespace

TrackerState start_state(db::Instant now) {
  TrackerState state;
  reset(state, now, state.steady_clock(), 0);
  return state;
}

Status run_tracker_step(App& app, TrackerState& state) {
  std::optional<TrackerMessage> message;
  if (state.backlog.empty()) {
    message = app.tracker_channel.receive();
  } else {
    auto until_retry = std::chrono::duration_cast<std::chrono::milliseconds>(
        state.next_retry - state.steady_clock());
    message = app.tracker_channel.receive_for(std::max(until_retry, std::chrono::milliseconds(0)));
  }
  Status status;
  if (!message) {
    // Nothing came before the next try: fall through to it.
  } else if (auto* finish_request = std::get_if<Finish>(&*message)) {
    return finish(app, state, *finish_request);
  } else if (state.finished) {
    return {};
  } else if (std::holds_alternative<Suspend>(*message)) {
  } else if (std::holds_alternative<Resume>(*message)) {
    // The span open before the sleep is dropped, not stretched over it.
    reset(state, state.clock(), state.steady_clock(), app.data_generation.load());
  } else {
    status = handle_window(app, state, std::get<WindowRecord>(std::move(*message)));
  }
  if (!state.backlog.empty() && state.steady_clock() >= state.next_retry) {
    Status retried = store_waiting(app, state, std::chrono::milliseconds(0));
    if (status) status = retried;
  }
  return status;
}

void run_tracker_turn(App& app, TrackerState& state) {
  run_guarded(app, [&] {
    Status status = run_tracker_step(app, state);
    if (!status) std::fprintf(stderr, "Error from Tracker Thread: %s\n", status.error_text().c_str());
  });
}

void run_tracker(App& app) {
  TrackerState state = start_state(db::now());
  app.tracker_running.store(true);
  for (;;) run_tracker_turn(app, state);
}

void finish_tracking(App& app, std::chrono::milliseconds bound) {
  if (!app.tracker_running.load()) return;
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> stored = done->get_future();
  // The tracker's own waits end a little before ours, so that what it
  // stored is committed by the time the process ends.
  auto deadline = std::chrono::steady_clock::now() + bound * 3 / 4;
  app.tracker_channel.send(Finish{std::move(done), deadline});
  (void)stored.wait_for(bound);
}

}  // namespace tamolu::tracker
