// The day timeline's arithmetic, apart from its drawing.

// Blocks wider than the row shrink in proportion to this basis, so each keeps
// the share of the day its seconds give it.
export function blockBasis(seconds, totalSeconds, rowWidth) {
  if (!(totalSeconds > 0)) return 0;
  return (seconds / totalSeconds) * rowWidth;
}

// A block carries its duration only when it is at least a fifth of the
// longest one.
export function showsLabel(seconds, maxSeconds) {
  return seconds >= Math.ceil(maxSeconds * 0.2);
}

// Indices of the blocks a drag from `start` to `end` (pixels from the row's
// left edge) touches; blocks are { left, right } in the same pixels.
export function blocksInDrag(blocks, start, end) {
  const lo = Math.min(start, end);
  const hi = Math.max(start, end);
  const hits = [];
  blocks.forEach(({ left, right }, index) => {
    const within = (x) => x >= left && x <= right;
    if (within(lo) || within(hi) || (left >= lo && right <= hi)) hits.push(index);
  });
  return hits;
}

const SECOND = 1000;

// The instants that bound the chosen entries: one second before the earliest
// start and one second after the latest end, or null when none was chosen.
export function selectionBounds(entries) {
  if (entries.length === 0) return null;
  const sorted = [...entries].sort((a, b) => a.dateFrom - b.dateFrom);
  return {
    from: new Date(sorted[0].dateFrom.getTime() - SECOND),
    to: new Date(sorted[sorted.length - 1].dateTo.getTime() + SECOND),
  };
}

// Milliseconds from `now` to the next local midnight, keeping now's
// milliseconds (so the switch fires a fraction of a second after it).
export function delayToMidnight(now) {
  const target = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 0, 0, 0, now.getMilliseconds());
  return target - now;
}
