-- The project texts of the example installation ("Program\Kestrano.vws"): one row per text
-- key and language number.
CREATE TABLE Texts (TextKey TEXT, Language INTEGER, Text TEXT);
CREATE INDEX TextsByKey ON Texts (TextKey, Language);
INSERT INTO Texts VALUES
  ('Alarms.M1.7', 1033, 'Alarm 7: Oil pressure low'),
  ('Alarms.M1.7', 1031, 'Alarm 7: Öldruck zu niedrig'),
  ('Alarms.M1.7', 1025, 'إنذار 7: ضغط الزيت منخفض'),
  ('Alarms.M1.12', 1033, 'Alarm 12: Guard door open'),
  ('Alarms.M1.12', 1031, 'Alarm 12: Schutztür offen'),
  ('Alarms.M1.12', 1025, 'إنذار 12: باب الحماية مفتوح'),
  ('Alarms.M2.7', 1033, 'Alarm 7: Winder oil pressure low'),
  ('Alarms.M2.7', 1031, 'Alarm 7: Öldruck Wickler zu niedrig'),
  ('Alarms.M2.7', 1025, 'إنذار 7: ضغط زيت اللفاف منخفض'),
  ('Warnings.M1.3', 1033, 'Warning 3: Extraction filter nearly full'),
  ('Warnings.M1.3', 1031, 'Warnung 3: Absaugfilter fast voll'),
  ('Warnings.M1.3', 1025, 'تحذير 3: مرشح الشفط ممتلئ تقريباً'),
  ('MaterialChange.M1.2', 1033, 'Change reel'),
  ('MaterialChange.M1.2', 1031, 'Rolle wechseln'),
  ('MaterialChange.M1.2', 1025, 'تغيير البكرة'),
  ('Tavro.10', 1033, 'CPU'), ('Tavro.10', 1031, 'CPU'), ('Tavro.10', 1025, 'معالج'),
  ('Tavro.11', 1033, 'Sensor'), ('Tavro.11', 1031, 'Sensor'), ('Tavro.11', 1025, 'الحساس'),
  ('Tavro.12', 1033, 'Device'), ('Tavro.12', 1031, 'Gerät'), ('Tavro.12', 1025, 'الجهاز'),
  ('Tavro.13', 1033, 'Result'), ('Tavro.13', 1031, 'Folge'), ('Tavro.13', 1025, 'النتيجة'),
  ('Tavro.14', 1033, 'Rejects'), ('Tavro.14', 1031, 'Ausschuss'), ('Tavro.14', 1025, 'المرفوضات'),
  ('Tavro.15', 1033, 'Cam'), ('Tavro.15', 1031, 'Nocke'), ('Tavro.15', 1025, 'الكامة');
