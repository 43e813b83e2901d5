CREATE TABLE IF NOT EXISTS data_collection(
    id INT PRIMARY KEY,
    date_time DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    last_row_id INT NOT NULL,
    rows_sent INT NOT NULL
);

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Python', True, True, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Python' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Neural Network', True, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Neural Network' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Machine Learning', True, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Machine Learning' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('TensorFlow', True, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'TensorFlow' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('PyTorch', True, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'PyTorch' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Swift', True, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Swift' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('TypeScript', True, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'TypeScript' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('JavaScript', True, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'JavaScript' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('HTML', True, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'HTML' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('HTMX', True, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'HTMX' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;
