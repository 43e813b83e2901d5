INSERT OR IGNORE INTO categories(name) VALUES('Browsing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Brave', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Browsing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Brave' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Browsing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Chrome', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Browsing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Chrome' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Browsing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Chromium', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Browsing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Chromium' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Browsing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Thorium', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Browsing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Thorium' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Browsing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Edge', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Browsing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Edge' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Browsing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Mighty', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Browsing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Mighty' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Browsing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Mozilla', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Browsing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Mozilla' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Browsing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Safari', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Browsing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Safari' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Browsing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('SigmaOS', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Browsing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'SigmaOS' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Browsing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Tor', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Browsing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Tor' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('github.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'github.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('gitlab.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'gitlab.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('bitbucket.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'bitbucket.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('stackoverflow.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'stackoverflow.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('stackexchange.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'stackexchange.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('developer.mozilla.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'developer.mozilla.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('npmjs.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'npmjs.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('pypi.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'pypi.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('crates.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'crates.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('rubygems.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'rubygems.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('packagist.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'packagist.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('nuget.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'nuget.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('hub.docker.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'hub.docker.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('kubernetes.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'kubernetes.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('aws.amazon.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'aws.amazon.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('console.cloud.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'console.cloud.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('portal.azure.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'portal.azure.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('heroku.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'heroku.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('vercel.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'vercel.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('netlify.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'netlify.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('cloudflare.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'cloudflare.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('digitalocean.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'digitalocean.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('codepen.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'codepen.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('codesandbox.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'codesandbox.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('jsfiddle.net', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'jsfiddle.net' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('replit.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'replit.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('leetcode.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'leetcode.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('hackerrank.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'hackerrank.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('w3schools.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'w3schools.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('devdocs.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'devdocs.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('readthedocs.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'readthedocs.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('docs.python.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'docs.python.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('cppreference.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'cppreference.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('go.dev', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'go.dev' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('rust-lang.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'rust-lang.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('nodejs.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'nodejs.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('react.dev', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'react.dev' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('vuejs.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'vuejs.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('svelte.dev', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'svelte.dev' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('angular.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'angular.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('sqlite.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'sqlite.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('postgresql.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'postgresql.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('mongodb.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'mongodb.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('redis.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'redis.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('jetbrains.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'jetbrains.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('sourceforge.net', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'sourceforge.net' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('circleci.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'circleci.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('jenkins.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'jenkins.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('sentry.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'sentry.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('atlassian.net', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'atlassian.net' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('regex101.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'regex101.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('hashnode.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'hashnode.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('gitpod.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'gitpod.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('kaggle.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'kaggle.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('localhost', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'localhost' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Atom', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Atom' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Code', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Code' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('DataGrip', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'DataGrip' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Docker', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Docker' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Electron', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Electron' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Hyper', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Hyper' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Intellij', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Intellij' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('iTerm', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'iTerm' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Alacritty', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Alacritty' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Nova', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Nova' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Postman', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Postman' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Puppetry', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Puppetry' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('PyCharm', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'PyCharm' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Rubymine', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Rubymine' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Terminal', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Terminal' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Warp', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Warp' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('WebStorm', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'WebStorm' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Code', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Xcode', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Code' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Xcode' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Customer');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Support', True, False, False);
with category AS ( SELECT id FROM categories WHERE name = 'Customer' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Support' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('dribbble.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'dribbble.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('behance.net', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'behance.net' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('canva.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'canva.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('coolors.co', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'coolors.co' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('unsplash.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'unsplash.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('fonts.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'fonts.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Adobe', False, True, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Adobe' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Creative', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Creative' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Figma', False, True, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Figma' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('InDesign', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'InDesign' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Photoshop', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Photoshop' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Sketch', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Sketch' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Design', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Zeplin', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Design' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Zeplin' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('docs.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'docs.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('sheets.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'sheets.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('slides.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'slides.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('drive.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'drive.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('notion.so', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'notion.so' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('onedrive.live.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'onedrive.live.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('office.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'office.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('dropbox.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'dropbox.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('evernote.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'evernote.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('coda.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'coda.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Dropbox', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Dropbox' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Evernote', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Evernote' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Keynote', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Keynote' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Notion', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Notion' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Nuclino', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Nuclino' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Numbers', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Numbers' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Obsidian', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Obsidian' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Pages', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Pages' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Documenting', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Stickies', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Documenting' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Stickies' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Email', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('mail.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Email' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'mail.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Email', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('outlook.live.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Email' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'outlook.live.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Email', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('outlook.office.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Email' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'outlook.office.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Email', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('mail.yahoo.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Email' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'mail.yahoo.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Email', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('mail.proton.me', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Email' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'mail.proton.me' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Email', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('fastmail.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Email' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'fastmail.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Email', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('mail.zoho.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Email' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'mail.zoho.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Email', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Kiwi', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Email' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Kiwi' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Email', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Outlook', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Email' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Outlook' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Email', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Spark', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Email' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Spark' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Email', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Superhuman', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Email' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Superhuman' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('youtube.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'youtube.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('netflix.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'netflix.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('hulu.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'hulu.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('disneyplus.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'disneyplus.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('primevideo.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'primevideo.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('hbomax.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'hbomax.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('twitch.tv', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'twitch.tv' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('vimeo.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'vimeo.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('dailymotion.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'dailymotion.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('crunchyroll.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'crunchyroll.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('9gag.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = '9gag.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('imgur.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'imgur.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('gamespot.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'gamespot.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('imdb.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'imdb.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Entertainment', False);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('VLC', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Entertainment' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'VLC' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Music', NULL);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('soundcloud.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Music' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'soundcloud.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Music', NULL);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Spotify', False, True, True);
with category AS ( SELECT id FROM categories WHERE name = 'Music' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Spotify' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Music', NULL);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Music', False, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Music' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Music' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Music', NULL);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Tidal', False, True, True);
with category AS ( SELECT id FROM categories WHERE name = 'Music' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Tidal' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Events');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('eventbrite.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Events' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'eventbrite.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Finance');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('paypal.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Finance' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'paypal.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('mailchimp.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'mailchimp.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('hubspot.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'hubspot.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('hootsuite.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'hootsuite.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('buffer.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'buffer.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('semrush.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'semrush.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('ahrefs.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'ahrefs.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('analytics.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'analytics.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('ads.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'ads.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('moz.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'moz.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('sproutsocial.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'sproutsocial.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('hotjar.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'hotjar.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Marketing', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('business.facebook.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Marketing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'business.facebook.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('web.whatsapp.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'web.whatsapp.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('web.telegram.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'web.telegram.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('messenger.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'messenger.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('teams.microsoft.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'teams.microsoft.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Discord', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Discord' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Mattermost', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Mattermost' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Messages', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Messages' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Signal', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Signal' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Slack', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Slack' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Tandem', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Tandem' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Telegram', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Telegram' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Viber', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Viber' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Messaging');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('WhatsApp', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Messaging' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'WhatsApp' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('news.ycombinator.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'news.ycombinator.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('nytimes.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'nytimes.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('bbc.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'bbc.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('cnn.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'cnn.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('theguardian.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'theguardian.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('reuters.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'reuters.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('bloomberg.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'bloomberg.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('washingtonpost.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'washingtonpost.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('wsj.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'wsj.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('apnews.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'apnews.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('theverge.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'theverge.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('techcrunch.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'techcrunch.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('arstechnica.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'arstechnica.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('wired.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'wired.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('News');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('news.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'News' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'news.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('facebook.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'facebook.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('instagram.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'instagram.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('twitter.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'twitter.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('reddit.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'reddit.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('pinterest.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'pinterest.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('tumblr.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'tumblr.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('snapchat.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'snapchat.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('quora.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'quora.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('threads.net', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'threads.net' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('mastodon.social', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'mastodon.social' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('bsky.app', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'bsky.app' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('amazon.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'amazon.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('ebay.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'ebay.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('etsy.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'etsy.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('aliexpress.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'aliexpress.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('walmart.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'walmart.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('target.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'target.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('ikea.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'ikea.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('craigslist.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'craigslist.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('airbnb.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'airbnb.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('booking.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'booking.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('tripadvisor.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'tripadvisor.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('expedia.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'expedia.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('yelp.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'yelp.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('maps.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'maps.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('photos.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'photos.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('weather.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'weather.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('espn.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'espn.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('store.steampowered.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'store.steampowered.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('epicgames.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'epicgames.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('roblox.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'roblox.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('chess.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'chess.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('duolingo.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'duolingo.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('strava.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'strava.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('allrecipes.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'allrecipes.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('zillow.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'zillow.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('ubereats.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'ubereats.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('doordash.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'doordash.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('tinder.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'tinder.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('bumble.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'bumble.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('patreon.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'patreon.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('kickstarter.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'kickstarter.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('goodreads.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'goodreads.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('gofundme.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'gofundme.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('nextdoor.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'nextdoor.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('icloud.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'icloud.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('linkedin.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'linkedin.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('discord.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'discord.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('whatsapp.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'whatsapp.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('FaceTime', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'FaceTime' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Flux', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Flux' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('mmhmm', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'mmhmm' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Music', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Music' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('PhotoBooth', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'PhotoBooth' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Photos', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Photos' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Preview', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Preview' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Reminders', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Reminders' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Skype', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Skype' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Spotify', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Spotify' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Steam', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Steam' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Personal');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Twitch', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Personal' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Twitch' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Product');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('producthunt.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Product' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'producthunt.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Product');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('productboard.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Product' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'productboard.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Product');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('aha.io', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Product' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'aha.io' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Product');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('amplitude.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Product' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'amplitude.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Product');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('mixpanel.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Product' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'mixpanel.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Productivity', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('trello.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Productivity' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'trello.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Reading', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('medium.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Reading' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'medium.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Reading', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('substack.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Reading' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'substack.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Reading', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('wikipedia.org', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Reading' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'wikipedia.org' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Reading', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('getpocket.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Reading' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'getpocket.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Reading', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Kindle', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Reading' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Kindle' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name, is_productive) VALUES('Sales', True);
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('salesforce.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Sales' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'salesforce.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Scheduling');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('calendar.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Scheduling' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'calendar.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Scheduling');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('calendly.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Scheduling' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'calendly.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Search');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('www.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Search' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'www.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Search');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('duckduckgo.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Search' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'duckduckgo.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('translate.google.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'translate.google.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('speedtest.net', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'speedtest.net' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('1password.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = '1password.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('bitwarden.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'bitwarden.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('wetransfer.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'wetransfer.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Calculator', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Calculator' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Canary', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Canary' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('CleanShot', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'CleanShot' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Clocker', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Clocker' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Dashlane', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Dashlane' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Dictionary', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Dictionary' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Grammarly', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Grammarly' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('KeepPassX', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'KeepPassX' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Utility');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Unclutter', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Utility' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Unclutter' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Writing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('hemingwayapp.com', False, True, False);
with category AS ( SELECT id FROM categories WHERE name = 'Writing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'hemingwayapp.com' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Writing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('GoodNotes', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Writing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'GoodNotes' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Writing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Notes', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Writing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Notes' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Writing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('TextEdit', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Writing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'TextEdit' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;

INSERT OR IGNORE INTO categories(name) VALUES('Writing');
INSERT OR IGNORE INTO keywords(keyword, check_in_title, check_in_url, check_in_executable_name) VALUES('Ulysses', True, False, True);
with category AS ( SELECT id FROM categories WHERE name = 'Writing' ),
keyword AS ( SELECT id FROM keywords WHERE keyword = 'Ulysses' )
INSERT OR IGNORE INTO category_keywords(category_id, keyword_id)
SELECT category.id as category_id, keyword.id as keyword_id FROM category, keyword;
