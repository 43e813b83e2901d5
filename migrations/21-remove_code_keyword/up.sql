DELETE FROM category_keywords WHERE keyword_id IN (SELECT id FROM keywords WHERE keyword = 'Code');
DELETE FROM trigger_keywords WHERE keyword_id IN (SELECT id FROM keywords WHERE keyword = 'Code');
DELETE FROM daily_keyword_reports WHERE keyword_id IN (SELECT id FROM keywords WHERE keyword = 'Code');
DELETE FROM keywords WHERE keyword = 'Code';
