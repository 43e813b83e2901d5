-- No conflict target: a clash on the id or on the name renames the clashing
-- row, so a row that already bears the name stays as it is.
INSERT INTO categories(id, name) VALUES(0, 'Uncategorized')
    ON CONFLICT DO UPDATE SET name = 'Uncategorized';
INSERT INTO categories(id, name) VALUES(1, 'Focus')
    ON CONFLICT DO UPDATE SET name = 'Focus';
