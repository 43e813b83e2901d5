-- Spans without an executable name go with their matches and focus marks;
-- the per-day totals keep the seconds they once added.
DELETE FROM trigger_keywords WHERE trigger_id IN (SELECT id FROM triggers WHERE LENGTH(executable_name) = 0 OR executable_name IS NULL);
DELETE FROM focused_triggers WHERE trigger_id IN (SELECT id FROM triggers WHERE LENGTH(executable_name) = 0 OR executable_name IS NULL);
DELETE FROM triggers WHERE LENGTH(executable_name) = 0 OR executable_name IS NULL;
