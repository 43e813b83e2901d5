// A realistic week for the whole-page checks: each of the last seven days
// holds a working morning of browser, editor and chat spans that the seeded
// keywords match, a few spans that match none, a category and a keyword of
// our own with long names, and uneven durations from day to day.
import { localDay } from './pages-fixture.js';

const firefox = '/usr/bin/firefox';

export const LONG_CATEGORY = 'Client Projects and Long-Running Research';
export const LONG_KEYWORD = 'handbook.internal.example.com';

// One morning: [minutes after 09:00, title, url, executable]; the last entry
// only closes the span before it.
const MORNING = [
  [0, 'tamolu/tamolu: Pull requests · Review the day views', 'https://github.com/tamolu/tamolu/pulls', firefox],
  [35, 'How to clip a time range to a day in SQL - Stack Overflow', 'https://stackoverflow.com/questions/4567/clip-a-range', firefox],
  [50, 'Engineering handbook: release checklist', `https://${LONG_KEYWORD}/release/checklist`, firefox],
  [70, 'Slack | #frontend | Tamolu', null, '/usr/bin/slack'],
  [85, 'Lo-fi beats to focus to', 'https://www.youtube.com/watch?v=lofi', firefox],
  [105, 'Spotify Premium', null, '/usr/bin/spotify'],
  [120, 'A long page title of an obscure site that nobody has a keyword for, with more words after it', 'https://www.obscure-site.example/a/very/long/path/that/keeps/going/on/and/on', firefox],
  [128, 'Draft 7 — notes on the week', null, '/opt/zettel/zettelpad'],
  [140, 'Netflix', 'https://www.netflix.com/browse', firefox],
  [150, 'end of the morning', null, '/usr/bin/xterm'],
];

const at = (day, minutes) => new Date(day.getFullYear(), day.getMonth(), day.getDate(), 9, minutes).toISOString();

// Creates the category and keyword with long names and feeds the seven
// mornings, the k-th day stretched by k minutes a span so that no two days
// are alike. Gives the ids of the two.
export async function seedRealisticWeek(host) {
  const categoryId = await host.must({ cmd: 'insert_category', args: { categoryName: LONG_CATEGORY } });
  const keywordId = await host.must({
    cmd: 'insert_category_keyword',
    args: {
      categoryId,
      keyword: LONG_KEYWORD,
      isProductive: true,
      submitted: true,
      checkInTitle: false,
      checkInUrl: true,
      checkInExecutableName: false,
    },
  });
  for (let k = 0; k < 7; k += 1) {
    const day = localDay(k - 6);
    await host.must({ power: 'resume', at: at(day, 0) });
    for (const [index, [minutes, title, url, executable]] of MORNING.entries()) {
      await host.must({
        sample: { title, url, executable_name: executable, at: at(day, minutes + index * (k % 3) + k) },
      });
    }
  }
  return { categoryId, keywordId };
}
