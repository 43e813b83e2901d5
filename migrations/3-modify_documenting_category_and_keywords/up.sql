INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Octarine', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Octarine' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

UPDATE keywords SET check_in_url = True WHERE keyword = 'Notion';
