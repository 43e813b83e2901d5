INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name, is_productive) VALUES('tiktok.com', False, True, False, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'tiktok.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;
