INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Finder', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Finder' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Explorer', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Explorer' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;
