INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('myanimelist.net', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'myanimelist.net' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Anime', True, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Anime' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Blender', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Blender' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Krita', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Krita' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('GIMP', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'GIMP' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Clip Studio Paint', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Clip Studio Paint' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('MediBang Paint', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'MediBang Paint' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Corel Painter', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Corel Painter' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;
