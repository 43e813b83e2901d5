ALTER TABLE daily_category_reports RENAME TO daily_category_reports_temp;
CREATE TABLE daily_category_reports(
    id INTEGER PRIMARY KEY,
    category_id INTEGER REFERENCES categories(id) ON DELETE CASCADE ON UPDATE RESTRICT,
    seconds INTEGER NOT NULL,
    date_created DATE NOT NULL,
    UNIQUE (category_id, date_created)
);
INSERT INTO daily_category_reports SELECT * FROM daily_category_reports_temp;
DROP TABLE daily_category_reports_temp;

ALTER TABLE daily_keyword_reports RENAME TO daily_keyword_reports_temp;
CREATE TABLE daily_keyword_reports(
    id INTEGER PRIMARY KEY,
    keyword_id INTEGER NOT NULL REFERENCES keywords(id) ON DELETE CASCADE ON UPDATE RESTRICT,
    seconds INTEGER NOT NULL,
    date_created DATE NOT NULL,
    UNIQUE (keyword_id, date_created)
);
INSERT INTO daily_keyword_reports SELECT * FROM daily_keyword_reports_temp;
DROP TABLE daily_keyword_reports_temp;
