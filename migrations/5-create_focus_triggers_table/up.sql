CREATE TABLE IF NOT EXISTS focused_triggers(
    trigger_id PRIMARY KEY REFERENCES triggers(id) ON DELETE CASCADE ON UPDATE RESTRICT
);

-- Category 1 becomes "Focus". Foreign keys are not enforced while the
-- migrations run, so the rows that refer to the old row go by hand.
DELETE FROM category_keywords WHERE category_id = 1;
DELETE FROM daily_category_reports WHERE category_id = 1;
DELETE FROM categories WHERE id = 1;
INSERT INTO categories(id, name) VALUES(1, 'Focus');
