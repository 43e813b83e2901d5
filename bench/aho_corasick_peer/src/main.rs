// The Rust aho-corasick crate on matcher_bench's files, as a yardstick for
// our searcher: the same patterns and haystacks, the same passes (every
// non-overlapping leftmost-longest, ASCII case-insensitive match of every
// haystack, the next search starting where the last match ended), and a
// checksum that matcher_bench prints too, so both are seen to find the same
// matches.
//
//   aho_corasick_peer --patterns FILE --haystacks FILE [--only NAME] [--seconds S]
//
// Each configuration prints lines in the shape of matcher_bench's:
//   NAME: N bytes of heap, built in X ms
//   NAME: N matches found
//   NAME: checksum: N matches, pattern id sum S, start sum T
//   NAME: X MB/s, Y ns per haystack (Z ns of CPU)
use aho_corasick::{AhoCorasick, AhoCorasickBuilder, MatchKind, StateID};
use std::time::{Duration, Instant};

// One pattern or haystack per line, a trailing '\r' dropped, as
// matcher_bench's read_lines does (no last empty line after a final '\n').
fn read_lines(path: &str) -> Vec<Vec<u8>> {
    let data = std::fs::read(path).unwrap_or_else(|e| {
        eprintln!("cannot read {}: {}", path, e);
        std::process::exit(2);
    });
    let mut out: Vec<Vec<u8>> = data
        .split(|&b| b == b'\n')
        .map(|l| l.strip_suffix(b"\r").unwrap_or(l).to_vec())
        .collect();
    if data.is_empty() || data.ends_with(b"\n") {
        out.pop();
    }
    out
}

// CPU time of this thread, so that time spent waiting for a core on a
// shared machine is not counted against the scan.
fn thread_cpu() -> Duration {
    let mut ts = Timespec { tv_sec: 0, tv_nsec: 0 };
    // SAFETY: clock_gettime writes one timespec into the pointer given.
    unsafe { clock_gettime(CLOCK_THREAD_CPUTIME_ID, &mut ts) };
    Duration::new(ts.tv_sec as u64, ts.tv_nsec as u32)
}

#[repr(C)]
struct Timespec {
    tv_sec: i64,
    tv_nsec: i64,
}
const CLOCK_THREAD_CPUTIME_ID: i32 = 3;
extern "C" {
    fn clock_gettime(clock: i32, ts: *mut Timespec) -> i32;
}

struct Checksum {
    matches: u64,
    id_sum: u64,
    start_sum: u64,
}

fn checksum<S: StateID>(ac: &AhoCorasick<S>, ids: &[usize], haystacks: &[Vec<u8>]) -> Checksum {
    let mut c = Checksum { matches: 0, id_sum: 0, start_sum: 0 };
    for h in haystacks {
        for m in ac.find_iter(h) {
            c.matches += 1;
            c.id_sum += ids[m.pattern()] as u64;
            c.start_sum += m.start() as u64;
        }
    }
    c
}

fn run<S: StateID>(
    name: &str,
    builder: &AhoCorasickBuilder,
    patterns: &[&[u8]],
    ids: &[usize],
    haystacks: &[Vec<u8>],
    seconds: f64,
) {
    let built_at = Instant::now();
    let ac = match builder.build_with_size::<S, _, _>(patterns) {
        Ok(ac) => ac,
        Err(e) => {
            println!("{}: not built ({})", name, e);
            return;
        }
    };
    let built = built_at.elapsed();
    let bytes: usize = haystacks.iter().map(|h| h.len()).sum();

    let mut matches;
    let mut passes = 0usize;
    let start = Instant::now();
    let cpu_start = thread_cpu();
    let mut elapsed;
    loop {
        matches = 0;
        for h in haystacks {
            matches += ac.find_iter(h).count();
        }
        passes += 1;
        elapsed = start.elapsed();
        if elapsed.as_secs_f64() >= seconds || haystacks.is_empty() {
            break;
        }
    }
    let cpu = (thread_cpu() - cpu_start).as_secs_f64();
    let secs = elapsed.as_secs_f64();

    let c = checksum(&ac, ids, haystacks);
    println!(
        "{}: {} bytes of heap, built in {:.1} ms",
        name,
        ac.heap_bytes(),
        built.as_secs_f64() * 1e3
    );
    println!("{}: {} matches found", name, matches);
    println!(
        "{}: checksum: {} matches, pattern id sum {}, start sum {}",
        name, c.matches, c.id_sum, c.start_sum
    );
    if !haystacks.is_empty() && secs > 0.0 {
        let scans = (haystacks.len() * passes) as f64;
        println!(
            "{}: {:.1} MB/s, {:.1} ns per haystack ({:.1} ns of CPU)",
            name,
            (bytes * passes) as f64 / secs / 1e6,
            secs * 1e9 / scans,
            cpu * 1e9 / scans
        );
    }
}

fn main() {
    let args: Vec<String> = std::env::args().collect();
    let mut patterns_path = None;
    let mut haystacks_path = None;
    let mut only: Option<String> = None;
    let mut seconds = 0.5;
    let mut i = 1;
    while i + 1 < args.len() {
        match args[i].as_str() {
            "--patterns" => patterns_path = Some(args[i + 1].clone()),
            "--haystacks" => haystacks_path = Some(args[i + 1].clone()),
            "--only" => only = Some(args[i + 1].clone()),
            "--seconds" => seconds = args[i + 1].parse().unwrap_or(seconds),
            _ => {
                i += 1;
                continue;
            }
        }
        i += 2;
    }
    let (patterns_path, haystacks_path) = match (patterns_path, haystacks_path) {
        (Some(p), Some(h)) => (p, h),
        _ => {
            eprintln!(
                "usage: {} --patterns FILE --haystacks FILE [--only NAME] [--seconds S]",
                args[0]
            );
            std::process::exit(2);
        }
    };
    let lines = read_lines(&patterns_path);
    let haystacks = read_lines(&haystacks_path);
    // Our searcher never builds empty patterns in (they would match
    // everywhere); the ids in the checksum are line numbers either way.
    let mut patterns: Vec<&[u8]> = Vec::new();
    let mut ids: Vec<usize> = Vec::new();
    for (id, p) in lines.iter().enumerate() {
        if !p.is_empty() {
            patterns.push(p);
            ids.push(id);
        }
    }
    let bytes: usize = haystacks.iter().map(|h| h.len()).sum();
    println!("aho-corasick 0.7 (Debian's librust-aho-corasick-dev)");
    println!("patterns: {}", patterns.len());
    println!("haystacks: {} ({} bytes)", haystacks.len(), bytes);

    // The two forms with and without the prefilter; the DFA also with
    // 32-bit state ids, which halve its table against the default usize.
    type Config = (&'static str, bool, bool, bool);
    let configs: [Config; 6] = [
        ("nfa", false, true, false),
        ("nfa-noprefilter", false, false, false),
        ("dfa", true, true, false),
        ("dfa-noprefilter", true, false, false),
        ("dfa-u32", true, true, true),
        ("dfa-u32-noprefilter", true, false, true),
    ];
    for (name, dfa, prefilter, narrow) in configs {
        if only.as_deref().map_or(false, |o| o != name) {
            continue;
        }
        let mut b = AhoCorasickBuilder::new();
        b.match_kind(MatchKind::LeftmostLongest)
            .ascii_case_insensitive(true)
            .dfa(dfa)
            .prefilter(prefilter);
        if narrow {
            run::<u32>(name, &b, &patterns, &ids, &haystacks, seconds);
        } else {
            run::<usize>(name, &b, &patterns, &ids, &haystacks, seconds);
        }
    }
}
