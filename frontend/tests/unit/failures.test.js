import { describe, expect, test, vi } from 'vitest';

vi.mock('svelte-sonner', () => ({ toast: { error: () => {} } }));

const { isBlankRefusal, isNameTaken, kindOf } = await import('../../src/lib/failures.js');

// A refusal as the bridge hands it to the page: the text, with the kind the
// native side gave it where it gave one.
const refusal = (text, kind) => Object.assign(new String(text), { kind });

const EXECUTE_TEXT = 'Execute returned results - did you mean to call query?';

describe('a failed save is told by its kind, not its text', () => {
  test.each([
    ['a category name taken', refusal(EXECUTE_TEXT, 'taken'), 'taken'],
    ['a keyword text taken', refusal('UNIQUE constraint failed: keywords.keyword', 'taken'), 'taken'],
    ['a blank name', refusal('A category name must not be empty or blank', 'blank'), 'blank'],
    ['a kind the page does not tell apart', refusal('database is locked', 'busy'), 'busy'],
    ['the execute text without a kind', EXECUTE_TEXT, 'plain'],
    ['the execute text of a plain failure', refusal(EXECUTE_TEXT, undefined), 'plain'],
    ['a constraint text without a kind', 'UNIQUE constraint failed: categories.name', 'plain'],
    ['the blank text without a kind', 'A keyword must not be empty or blank', 'plain'],
    ['an exception of the page', new TypeError('x is undefined'), 'plain'],
    ['nothing at all', undefined, 'plain'],
  ])('%s', (_, error, kind) => {
    expect(kindOf(error)).toBe(kind);
    expect(isNameTaken(error)).toBe(kind === 'taken');
    expect(isBlankRefusal(error)).toBe(kind === 'blank');
  });

  test('a refusal with a kind still reads as its text', () => {
    const error = refusal(EXECUTE_TEXT, 'taken');
    expect(String(error)).toBe(EXECUTE_TEXT);
    expect(`${error}`).toBe(EXECUTE_TEXT);
    expect(JSON.stringify(error)).toBe(JSON.stringify(EXECUTE_TEXT));
  });
});
