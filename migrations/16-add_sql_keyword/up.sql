INSERT OR IGNORE INTO categories(name) VALUES('Code');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('SQL', True, True, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'SQL' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;
