import { describe, expect, it } from 'vitest';
import {
  appOf,
  choiceToProductivity,
  dayAndTime,
  fileNameOf,
  pageItems,
  productivityToChoice,
  shownUrl,
  titleOf,
} from '../../src/lib/activity.js';

const span = (fields) => ({ title: null, url: null, executableName: null, ...fields });

describe('the App cell', () => {
  it.each([
    ['the host of a url with its www.', { url: 'https://www.github.com/a/b', executableName: '/usr/bin/firefox' }, 'www.github.com'],
    ['the second path piece of a url without scheme', { url: 'github.com/a/b', executableName: '/usr/bin/firefox' }, 'b'],
    ['the file name when a url without scheme has one piece', { url: 'github.com/a', executableName: '/usr/bin/firefox' }, 'firefox'],
    ['a Windows file name', { executableName: 'C:\\Program Files\\Code\\Code.exe' }, 'Code.exe'],
    ['the title without executable', { title: 'Some window' }, 'Some window'],
    ['Idle without anything', {}, 'Idle'],
  ])('shows %s', (_, fields, expected) => {
    expect(appOf(span(fields))).toBe(expected);
  });

  it('names an executable by its last piece on either separator', () => {
    expect(fileNameOf('/usr/lib/firefox/firefox-bin')).toBe('firefox-bin');
    expect(fileNameOf('D:\\tools\\x.exe')).toBe('x.exe');
    expect(fileNameOf('bare')).toBe('bare');
    expect(fileNameOf(null)).toBe(null);
  });
});

describe('the Title and URL cells', () => {
  it('writes Unknown for a missing or empty title', () => {
    expect(titleOf(span({}))).toBe('Unknown');
    expect(titleOf(span({ title: '' }))).toBe('Unknown');
    expect(titleOf(span({ title: 'Inbox' }))).toBe('Inbox');
  });

  it('drops only the first https://', () => {
    expect(shownUrl('https://www.x.org/https://y')).toBe('www.x.org/https://y');
    expect(shownUrl('http://x.org')).toBe('http://x.org');
  });
});

describe('page buttons', () => {
  it.each([
    [1, 10, [1, 2, 3, 4, null, 10]],
    [5, 10, [1, null, 4, 5, 6, null, 10]],
    [9, 10, [1, null, 7, 8, 9, 10]],
    [4, 7, [1, null, 3, 4, 5, null, 7]],
    [3, 6, [1, 2, 3, 4, 5, 6]],
    [1, 2, [1, 2]],
    [1, 1, [1]],
  ])('page %i of %i', (page, count, expected) => {
    expect(pageItems(page, count)).toEqual(expected);
  });
});

describe('productivity choices', () => {
  it('round-trips the three values', () => {
    for (const value of [true, null, false]) {
      expect(choiceToProductivity(productivityToChoice(value))).toBe(value);
    }
    expect(productivityToChoice(undefined)).toBe('null');
  });
});

describe('dayAndTime', () => {
  const now = new Date(2026, 11, 16, 12, 0, 0);
  it.each([
    ['this year without the year', new Date(2026, 0, 2, 15, 4, 5), /^Jan 2, 3:04:05\sPM$/],
    ['another year with it', new Date(2025, 11, 31, 23, 59, 0), /^Dec 31, 2025, 11:59:00\sPM$/],
  ])('names a span of %s', (_, date, expected) => expect(dayAndTime(date, now)).toMatch(expected));
});
