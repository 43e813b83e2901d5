// Re-matching of past activity (rematch.h): the run as a whole. The command
// thread locks the connection for all of it, opens one transaction, starts
// the workers (rematch_worker.h) and reads the spans for them
// (rematch_read.h), then sums their totals and writes (rematch_write.h). A
// worker that throws is recorded as a panic once the connection is free.
#include "matcher/rematch.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <source_location>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/run_guarded.h"
#include "db/sqlite.h"
#include "matcher/rematch_queue.h"
#include "matcher/rematch_read.h"
#include "matcher/rematch_worker.h"
#include "matcher/rematch_write.h"

namespace tamolu::matcher {

namespace {

using namespace rematch;

// Chunks read ahead of the workers, at most; bounds the rows held in memory.
constexpr size_t kQueuedChunksPerWorker = 4;

unsigned default_workers() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Starts `totals.size()` workers into `group`, each adding to its own
// totals. A worker that throws fails the queue with the panic's text,
// outside its handler so that its read locks are released first.
Status start_workers(App& app, ChunkQueue& queue, WorkerGroup& group,
                     const std::vector<int64_t>& focused, const RematchOptions& options,
                     std::vector<Totals>& totals) {
  for (Totals& slot : totals) {
    try {
      group.add(std::thread([&app, &queue, &focused, &options, &slot] {
        std::exception_ptr error;
        try {
          match_chunks(*app.state, queue, focused, options, slot);
        } catch (...) {
          error = std::current_exception();
        }
        if (error) queue.fail(describe_panic(error, std::source_location::current()));
      }));
    } catch (const std::system_error& e) {
      group.stop();
      return make_error(std::string("could not start a matching worker: ") + e.what());
    }
  }
  return {};
}

// The stored links and marks, read while the workers finish.
struct Stored {
  std::vector<Link> links;
  std::vector<int64_t> marks;
};

// Reads the spans into the queue while the workers match, then the stored
// links and marks; waits for the workers. On a failed read the workers
// still match what was read before it: a date there that does not read
// comes first.
Status read_while_matching(db::Connection& conn, ChunkQueue& queue, WorkerGroup& group,
                           size_t chunk_rows, Stored& stored) {
  Status read = read_triggers(conn, queue, chunk_rows);
  if (read) {
    auto stored_links = read_links(conn);
    auto stored_marks = read_ids(conn, "SELECT trigger_id FROM uncategorized_triggers;");
    if (!stored_links) read = stored_links.error();
    else if (!stored_marks) read = stored_marks.error();
    else {
      stored.links = std::move(stored_links).value();
      stored.marks = std::move(stored_marks).value();
    }
  }
  queue.finish();
  group.join();
  for (const ChunkResult& chunk : queue.results())
    if (!chunk.status) return chunk.status;
  return read;
}

Status run_locked(App& app, db::Connection& conn, const RematchOptions& options,
                  std::string& panic_text) {
  const unsigned workers = options.workers ? options.workers : default_workers();
  const size_t chunk_rows = static_cast<size_t>(std::max<int64_t>(options.chunk_rows, 1));
  // Foreign keys are not enforced while the re-match writes. Enforced, each
  // new link and mark looks its span up in the table of spans, which walks
  // through every page of that table once more. The references hold without
  // it: the spans are read in the same transaction that writes, so every
  // link and mark names a span that exists, and the keywords and categories
  // booked onto are checked before anything is written. The guard comes
  // first, as the setting cannot change inside a transaction.
  TRY_ASSIGN(db::ForeignKeysPaused paused, db::ForeignKeysPaused::begin(conn));
  TRY_ASSIGN(db::Transaction transaction, db::Transaction::begin(conn));
  TRY_ASSIGN(std::vector<int64_t> focused,
             read_ids(conn, "SELECT trigger_id FROM focused_triggers;"));

  ChunkQueue queue(kQueuedChunksPerWorker * workers);
  std::vector<Totals> totals(workers);
  Stored stored;
  {
    WorkerGroup group(queue, workers);
    TRY(start_workers(app, queue, group, focused, options, totals));
    TRY(read_while_matching(conn, queue, group, chunk_rows, stored));
  }
  if (auto failure = queue.failure()) {
    panic_text = *failure;
    return make_error(*failure);
  }

  // One sum over the workers' totals.
  Totals& all = totals[0];
  for (size_t w = 1; w < totals.size(); ++w)
    for (auto& [key, seconds] : totals[w]) all[key] += seconds;

  TRY(check_owners_exist(conn, all));
  TRY(write_links_and_marks(conn, queue.results(), stored.links, stored.marks));
  TRY(write_totals(conn, all));
  return transaction.commit();
}

}  // namespace

Status match_past_triggers(App& app, const RematchOptions& options) {
  std::string panic_text;
  Status status;
  {
    auto conn = app.state->connection.lock();
    status = run_locked(app, *conn, options, panic_text);
  }
  // A worker that threw is recorded like any panic, once the connection is
  // free again.
  if (!panic_text.empty()) record_panic(app, panic_text);
  return status;
}

}  // namespace tamolu::matcher
