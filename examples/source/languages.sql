-- The language table of the example installation ("Program\Tools\Languages.mdb").
CREATE TABLE LookupLanguages (Language INTEGER, Name TEXT, Description TEXT);
INSERT INTO LookupLanguages VALUES
  (1031, 'Deutsch', 'German'),
  (1033, 'English', 'English (United States)'),
  (1025, 'Arabic', 'Arabic (Saudi Arabia)');
