-- Every keyword linked to "Browsing" goes, with everything that refers to it;
-- then the category itself. Foreign keys are not enforced here, so each
-- dependent row is deleted explicitly, and the links go last because they
-- are what finds the keywords.
DELETE FROM trigger_keywords WHERE keyword_id IN (SELECT keyword_id FROM category_keywords WHERE category_id IN (SELECT id FROM categories WHERE name = 'Browsing'));
DELETE FROM daily_keyword_reports WHERE keyword_id IN (SELECT keyword_id FROM category_keywords WHERE category_id IN (SELECT id FROM categories WHERE name = 'Browsing'));
DELETE FROM keywords WHERE keywords.id IN (SELECT keyword_id FROM category_keywords WHERE category_id IN (SELECT id FROM categories WHERE name = 'Browsing'));
DELETE FROM category_keywords WHERE keyword_id IN (SELECT keyword_id FROM category_keywords WHERE category_id IN (SELECT id FROM categories WHERE name = 'Browsing'));
DELETE FROM category_keywords WHERE category_id IN (SELECT id FROM categories WHERE name = 'Browsing');
DELETE FROM daily_category_reports WHERE category_id IN (SELECT id FROM categories WHERE name = 'Browsing');
DELETE FROM categories WHERE name = 'Browsing';
