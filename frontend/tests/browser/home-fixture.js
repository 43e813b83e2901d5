// A fixture day for the Home tests, fed to the tracker as window samples:
// each sample closes the span opened by the one before it.

// Today at the given local time, as the RFC 3339 text the test host reads.
export function todayAt(hours, minutes = 0, seconds = 0, base = new Date()) {
  return new Date(base.getFullYear(), base.getMonth(), base.getDate(), hours, minutes, seconds).toISOString();
}

const firefox = '/usr/bin/firefox';

// The spans of the day, in order; the last sample only closes the one before.
export const fixtureSamples = [
  { at: [9, 0], title: 'tamolu/tamolu: pull requests', url: 'https://github.com/tamolu/tamolu/pulls', executable_name: firefox },
  { at: [9, 30], title: 'How to join paths', url: 'https://stackoverflow.com/questions/1', executable_name: firefox },
  { at: [9, 45], title: 'tamolu/tamolu: issues', url: 'https://github.com/tamolu/tamolu/issues', executable_name: firefox },
  { at: [9, 50], title: 'Cat videos', url: 'https://www.youtube.com/watch?v=1', executable_name: firefox },
  { at: [10, 10], title: 'Spotify Premium', url: null, executable_name: '/usr/bin/spotify' },
  { at: [10, 25], title: 'Draft 7', url: null, executable_name: '/opt/zettel/zettelpad' },
  { at: [10, 30], title: 'Obscure page', url: 'https://www.obscure-site.example/deep/page', executable_name: firefox },
  { at: [10, 35], title: 'end of the day', url: null, executable_name: '/usr/bin/xterm' },
];

export async function feed(host, samples, base = new Date()) {
  for (const { at, ...window } of samples) {
    await host.must({ sample: { ...window, at: todayAt(at[0], at[1], at[2] ?? 0, base) } });
  }
}

// `count` short spans, one a minute from 08:00, each its own title.
export function manySpans(count) {
  const samples = [];
  for (let i = 0; i <= count; i++) {
    samples.push({
      at: [8 + Math.floor(i / 60), i % 60],
      title: `Document ${i}`,
      url: null,
      executable_name: '/usr/bin/libreoffice',
    });
  }
  return samples;
}

// Selects on the timeline as a user does: a drag across the block in `box`
// (a bounding box), from `inset` px inside its left edge to as far inside its
// right edge, in steps, so the timeline sees the pointer move between.
export async function dragAcross(page, box, inset) {
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + inset, y);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, y, { steps: 4 });
  await page.mouse.move(box.x + box.width - inset, y, { steps: 4 });
  await page.mouse.up();
}
