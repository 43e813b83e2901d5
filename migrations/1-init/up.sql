-- How seeds are written, here and in every later migration:
-- insert the keyword with INSERT OR IGNORE, then look its id up by its text,
-- then insert the link with that id. A keyword (or category) the user has
-- already created under the same text is then reused with its own id and
-- flags, nothing conflicts, and running a seed twice changes nothing.
-- Never link through a remembered id.

CREATE TABLE IF NOT EXISTS categories(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    is_productive BOOLEAN
);

CREATE TABLE IF NOT EXISTS keywords(
    id INTEGER PRIMARY KEY,
    keyword TEXT NOT NULL UNIQUE,
    check_in_title BOOLEAN NOT NULL DEFAULT TRUE,
    check_in_url BOOLEAN NOT NULL DEFAULT TRUE,
    check_in_executable_name BOOLEAN NOT NULL DEFAULT TRUE,
    is_disabled BOOLEAN NOT NULL DEFAULT FALSE
);

CREATE TABLE IF NOT EXISTS category_keywords(
    category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE ON UPDATE RESTRICT,
    keyword_id INTEGER NOT NULL REFERENCES keywords(id) ON DELETE CASCADE ON UPDATE RESTRICT,
    PRIMARY KEY (category_id, keyword_id)
);

CREATE TABLE IF NOT EXISTS triggers(
    id INTEGER PRIMARY KEY,
    title TEXT,
    url TEXT,
    bundle_identifier TEXT,
    executable_name TEXT,
    date_from DATETIME NOT NULL,
    date_to DATETIME NOT NULL
);

CREATE TABLE IF NOT EXISTS trigger_keywords(
    keyword_id INTEGER REFERENCES keywords(id) ON DELETE CASCADE ON UPDATE RESTRICT,
    trigger_id INTEGER REFERENCES triggers(id) ON DELETE CASCADE ON UPDATE RESTRICT,
    PRIMARY KEY (keyword_id, trigger_id)
);

CREATE TABLE IF NOT EXISTS daily_keyword_reports(
    id INTEGER PRIMARY KEY,
    keyword_id INTEGER NOT NULL REFERENCES keywords(id) ON DELETE CASCADE ON UPDATE RESTRICT,
    seconds INTEGER NOT NULL,
    date_created DATE NOT NULL,
    UNIQUE (keyword_id, date_created)
);

CREATE TABLE IF NOT EXISTS daily_category_reports(
    id INTEGER PRIMARY KEY,
    category_id INTEGER REFERENCES categories(id) ON DELETE CASCADE ON UPDATE RESTRICT,
    seconds INTEGER NOT NULL,
    date_created DATE NOT NULL,
    UNIQUE (category_id, date_created)
);

INSERT INTO categories(id, name, is_productive) VALUES(0, 'Uncategorized', NULL)
    ON CONFLICT(id) DO UPDATE SET name = 'Uncategorized';
INSERT INTO categories(id, name, is_productive) VALUES(1, 'Idle', NULL)
    ON CONFLICT(id) DO UPDATE SET name = 'Idle';
