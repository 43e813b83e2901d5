ALTER TABLE keywords ADD COLUMN is_productive BOOLEAN DEFAULT NULL;

-- A keyword takes its productivity from its categories: productive when any
-- of them is, else unproductive when any of them is, else neutral.
WITH k AS (
    SELECT category_keywords.keyword_id, categories.is_productive
    FROM category_keywords
    INNER JOIN categories ON categories.id = category_keywords.category_id
)
UPDATE keywords SET is_productive = CASE
    WHEN keywords.id IN (SELECT k.keyword_id FROM k WHERE k.is_productive = True AND k.keyword_id = keywords.id) THEN True
    WHEN keywords.id IN (SELECT k.keyword_id FROM k WHERE k.is_productive = False AND k.keyword_id = keywords.id) THEN False
    ELSE NULL
END
WHERE keywords.id IN (SELECT k.keyword_id FROM k);

-- Foreign keys are off while this runs, so dropping categories does not
-- cascade into the links and the per-day totals.
CREATE TABLE categories_temp(id INTEGER PRIMARY KEY, name TEXT NOT NULL);
INSERT INTO categories_temp(id, name) SELECT id, name FROM categories;
DROP TABLE categories;
ALTER TABLE categories_temp RENAME TO categories;
