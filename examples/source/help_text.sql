-- The help-text database of the example installation ("Program\HelpText.mdb").
CREATE TABLE AlarmDefinition (AlarmID INTEGER PRIMARY KEY, AlarmNo INTEGER, MachineType TEXT,
  CPU TEXT, Sensor TEXT, Device TEXT, Result TEXT, Rejects TEXT, Cam TEXT);
CREATE TABLE AlarmText (Alarm_ID INTEGER, Language INTEGER, function MEMO);
CREATE TABLE WarningDefinition (WarningID INTEGER PRIMARY KEY, WarningNo INTEGER, MachineType TEXT,
  CPU TEXT, Sensor TEXT, Device TEXT, Result TEXT, Rejects TEXT, Cam TEXT);
CREATE TABLE WarningText (Warning_ID INTEGER, Language INTEGER, function MEMO);
CREATE INDEX AlarmByMachine ON AlarmDefinition (MachineType, AlarmNo);
CREATE INDEX AlarmTextByAlarm ON AlarmText (Alarm_ID, Language);
CREATE INDEX WarningByMachine ON WarningDefinition (MachineType, WarningNo);
CREATE INDEX WarningTextByWarning ON WarningText (Warning_ID, Language);

INSERT INTO AlarmDefinition VALUES
  (1, 7, 'M1', 'CPU 1', 'B12 / B13', 'Pump P3 / Valve V7', 'Main drive stopped', '0 / 12', 'Cam 4'),
  (2, 12, 'M1', 'CPU 2', 'S40', 'Guard door 2', 'Machine stopped', '0', ''),
  (3, 7, 'M2', 'CPU 1', 'B21', 'Pump P1', 'Drive stopped', '3', 'Cam 1');

INSERT INTO AlarmText VALUES (1, 1033,
'The oil pressure of the main gearbox has fallen below 1.8 bar. The machine stops the main drive at the end of the current cycle to protect the gears and bearings.' || char(13,10) ||
'' || char(13,10) ||
'What to check first:' || char(13,10) ||
'1. Look at the sight glass of the oil tank behind the left service door. The level must be between the two marks.' || char(10) ||
'2. Check the oil filter F2 for its red indicator pin. A raised pin means that the filter is blocked and must be changed.' || char(10) ||
'3. Listen to the pump P3 while the machine runs at jog speed. A howling pump draws air; check the suction line for leaks.' || char(13,10) ||
'' || char(13,10) ||
'Refilling:' || char(13,10) ||
'Use only gear oil of class CLP 220. Switch the machine off and lock the main switch before you open the tank. Fill slowly through the funnel with the fine sieve and wait two minutes for the level to settle before you read it again.' || char(13,10) ||
'' || char(13,10) ||
'Changing the filter:' || char(13,10) ||
'Close valve V7 before you unscrew the filter housing. Catch the oil in the tray below. Oil the seal of the new cartridge, screw it in by hand and open V7 again. Start the pump in jog mode and check the housing for leaks.' || char(13,10) ||
'' || char(13,10) ||
'Sensors:' || char(13,10) ||
'B12 measures the pressure after the pump, B13 before the bearings. If B12 shows a normal pressure and B13 does not, a line between them is blocked or leaking. If both show zero while the pump runs, check the fuse of the sensor supply (F14 in cabinet 2).' || char(13,10) ||
'' || char(13,10) ||
'Restart:' || char(13,10) ||
'When the pressure is back above 2.2 bar for ten seconds, the alarm can be acknowledged. Run the machine at reduced speed for five minutes and watch the pressure on the service screen before you return to production speed.' || char(13,10) ||
'' || char(13,10) ||
'If the alarm returns within one shift, call the maintenance service and give them the reading of both sensors, the oil level and the time of the alarm. Do not run the machine with the pressure below 1.8 bar: the gears are damaged within minutes.' || char(13,10) ||
'' || char(13,10) ||
'The video shows the filter change step by step; the picture shows where the sight glass, the filter and the valve are.'),
(1, 1031,
'Der Öldruck im Hauptgetriebe ist unter 1,8 bar gefallen. Die Maschine hält den Hauptantrieb am Ende des laufenden Takts an, um Zahnräder und Lager zu schützen.' || char(13,10) ||
'' || char(13,10) ||
'Zuerst prüfen:' || char(13,10) ||
'1. Schauglas des Öltanks hinter der linken Servicetür: Der Stand muss zwischen den beiden Marken liegen.' || char(10) ||
'2. Ölfilter F2: Ein roter, ausgefahrener Stift bedeutet, dass der Filter verstopft ist und gewechselt werden muss.' || char(10) ||
'3. Pumpe P3 im Tippbetrieb abhören. Eine heulende Pumpe zieht Luft; die Saugleitung auf Undichtigkeiten prüfen.' || char(13,10) ||
'' || char(13,10) ||
'Nachfüllen: nur Getriebeöl CLP 220 verwenden. Maschine ausschalten und Hauptschalter sichern, bevor der Tank geöffnet wird.' || char(13,10) ||
'' || char(13,10) ||
'Wenn der Alarm innerhalb einer Schicht wiederkommt, den Service rufen.'),
(1, 1025,
'انخفض ضغط الزيت في علبة التروس الرئيسية إلى أقل من 1.8 بار. توقف الآلة المحرك الرئيسي في نهاية الدورة الحالية لحماية التروس والمحامل.' || char(13,10) ||
'' || char(13,10) ||
'ما يجب فحصه أولاً:' || char(13,10) ||
'1. انظر إلى زجاجة البيان في خزان الزيت خلف باب الخدمة الأيسر. يجب أن يكون المستوى بين العلامتين.' || char(10) ||
'2. افحص مرشح الزيت F2. المؤشر الأحمر المرتفع يعني أن المرشح مسدود ويجب تغييره.' || char(10) ||
'3. استمع إلى المضخة P3 أثناء التشغيل البطيء. المضخة التي تعوي تسحب الهواء.' || char(13,10) ||
'' || char(13,10) ||
'إذا عاد الإنذار خلال وردية واحدة، اتصل بخدمة الصيانة.'),
(2, 1033, 'Guard door 2 was opened while the machine was running.'),
(3, 1033,
'Alarm 7 of machine M2: the oil pressure of the winder gearbox is too low.' || char(13,10) ||
'Check the oil level and the filter as for machine M1.'),
(3, 1031,
'Alarm 7 der Maschine M2: Der Öldruck im Wicklergetriebe ist zu niedrig.' || char(13,10) ||
'Ölstand und Filter wie bei Maschine M1 prüfen.'),
(3, 1025,
'الإنذار 7 للآلة M2: ضغط الزيت في علبة تروس اللفاف منخفض جداً.' || char(13,10) ||
'افحص مستوى الزيت والمرشح كما في الآلة M1.');

INSERT INTO WarningDefinition VALUES
  (1, 3, 'M1', 'CPU 1', 'B30', 'Extraction filter', 'Speed reduced soon', '', 'Cam 2');
INSERT INTO WarningText VALUES
  (1, 1033, 'The extraction filter is nearly full (differential pressure above 8 mbar).' || char(13,10) ||
'Change the filter bag at the next reel change. The machine reduces its speed when the pressure reaches 10 mbar.'),
  (1, 1031, 'Der Absaugfilter ist fast voll (Differenzdruck über 8 mbar).' || char(13,10) ||
'Filtersack beim nächsten Rollenwechsel tauschen.'),
  (1, 1025, 'مرشح الشفط ممتلئ تقريباً (فرق الضغط أعلى من 8 مليبار).' || char(13,10) ||
'غيّر كيس المرشح عند تغيير البكرة التالي. تخفض الآلة سرعتها عندما يصل الضغط إلى 10 مليبار.');
