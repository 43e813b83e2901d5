CREATE TABLE uncategorized_triggers(
    trigger_id INTEGER NOT NULL PRIMARY KEY,
    FOREIGN KEY (trigger_id) REFERENCES triggers (id) ON DELETE CASCADE ON UPDATE RESTRICT
);

INSERT INTO uncategorized_triggers(trigger_id)
SELECT id FROM triggers
LEFT JOIN trigger_keywords ON trigger_keywords.trigger_id = triggers.id
WHERE trigger_keywords.trigger_id IS NULL;
