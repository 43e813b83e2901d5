// The day timeline's arithmetic, apart from its drawing.

// Blocks wider than the row shrink in proportion to this basis, so each keeps
// the share of the day its seconds give it.
export function blockBasis(seconds, totalSeconds, rowWidth) {
  if (!(totalSeconds > 0)) return 0;
  return (seconds / totalSeconds) * rowWidth;
}

// The CSS widths of a row of blocks of `seconds` each: each block's
// blockBasis in percent of the row. Blocks that together are wider than the
// row all shrink to the same fraction of their widths, so their drawn widths
// then follow their seconds alone, whatever the day's total; a row whose
// blocks come to twice its width either way (gaps or not) is given widths
// of one pixel a second instead, and is drawn the same. Every span stored
// changes the day's total: this way only the blocks whose seconds changed
// get a new width, instead of every block of the day being restyled, laid
// out and painted again.
export function blockWidths(seconds, totalSeconds, rowWidth) {
  const shares = seconds.map((s) => blockBasis(s, totalSeconds, rowWidth));
  const sum = (widths) => widths.reduce((all, width) => all + width, 0);
  const wide = (widths) => sum(widths) > 2 * rowWidth;
  if (wide(shares.map((share) => (share * rowWidth) / 100)) && wide(seconds)) return seconds.map((s) => `${s}px`);
  return shares.map((share) => `${share}%`);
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
