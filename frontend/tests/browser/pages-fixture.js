// A small catalogue and a week of activity for the page tests, fed to the
// test host through its commands and its sample lines.

// Local calendar days, as the pages count them.
export function localDay(offset) {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset);
}

export function isoDay(date) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

const at = (day, hours, seconds = 0) =>
  new Date(day.getFullYear(), day.getMonth(), day.getDate(), hours, 0, seconds).toISOString();

// Texts no seeded keyword contains, so each span matches only ours.
export const WORK = { category: 'Fixture Work', keyword: 'zqxwork', title: 'zqxwork notes', isProductive: true };
export const FUN = { category: 'Fixture Fun', keyword: 'zqxfun', title: 'zqxfun clips', isProductive: false };
export const SPARE = { category: 'Fixture Spare' };

// The week: day k of 7 (0 the oldest, 6 today) holds a work span of
// 600 × (k + 1) seconds and a fun span of 300 seconds at 09:00 local.
export const WEEK_DAYS = 7;
export const workSeconds = (k) => 600 * (k + 1);
export const FUN_SECONDS = 300;

export async function seedCatalogue(host) {
  const ids = {};
  for (const { category } of [WORK, FUN, SPARE]) {
    ids[category] = await host.must({ cmd: 'insert_category', args: { categoryName: category } });
  }
  for (const k of [WORK, FUN]) {
    ids[k.keyword] = await host.must({
      cmd: 'insert_category_keyword',
      args: {
        categoryId: ids[k.category],
        keyword: k.keyword,
        isProductive: k.isProductive,
        submitted: true,
        checkInTitle: true,
        checkInUrl: false,
        checkInExecutableName: false,
      },
    });
  }
  return ids;
}

export async function seedWeek(host) {
  for (let k = 0; k < WEEK_DAYS; k += 1) {
    const day = localDay(k - (WEEK_DAYS - 1));
    const sample = (title, seconds) =>
      host.must({ sample: { title, url: null, executable_name: '/usr/bin/zqxeditor', at: at(day, 9, seconds) } });
    // A resume drops whatever span was left open the day before.
    await host.must({ power: 'resume', at: at(day, 9) });
    await sample(WORK.title, 0);
    await sample(FUN.title, workSeconds(k));
    await sample('zqx desk', workSeconds(k) + FUN_SECONDS);
  }
}

export async function seedAll(host) {
  const ids = await seedCatalogue(host);
  await seedWeek(host);
  return ids;
}
