INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Docs', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Docs' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Visual Studio Code', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Visual Studio Code' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Visual Studio', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Visual Studio' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('VSCodium', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'VSCodium' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;
