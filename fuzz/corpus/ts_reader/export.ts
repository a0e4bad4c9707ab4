<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
    <context>
        <name>M1 Alarms 7</name>
        <message id="heading/1031/Alarms/M1/7">
            <source>Alarm 7: Oil pressure low</source>
            <comment>heading</comment>
            <extracomment>Heading of Alarm 7 of M1, one line. Kept in Program/Kestrano.vws, Texts (TextKey Alarms.M1.7, Language 1031).</extracomment>
            <translation>Alarm 7: Öldruck zu niedrig</translation>
        </message>
        <message id="text/1031/Alarms/M1/7">
            <source>The oil pressure of the main gearbox has fallen below 1.8 bar. The machine stops the main drive at the end of the current cycle to protect the gears and bearings.

What to check first:
1. Look at the sight glass of the oil tank behind the left service door. The level must be between the two marks. 2. Check the oil filter F2 for its red indicator pin. A raised pin means that the filter is blocked and must be changed. 3. Listen to the pump P3 while the machine runs at jog speed. A howling pump draws air; check the suction line for leaks.

Refilling:
Use only gear oil of class CLP 220. Switch the machine off and lock the main switch before you open the tank. Fill slowly through the funnel with the fine sieve and wait two minutes for the level to settle before you read it again.

Changing the filter:
Close valve V7 before you unscrew the filter housing. Catch the oil in the tray below. Oil the seal of the new cartridge, screw it in by hand and open V7 again. Start the pump in jog mode and check the housing for leaks.

Sensors:
B12 measures the pressure after the pump, B13 before the bearings. If B12 shows a normal pressure and B13 does not, a line between them is blocked or leaking. If both show zero while the pump runs, check the fuse of the sensor supply (F14 in cabinet 2).

Restart:
When the pressure is back above 2.2 bar for ten seconds, the alarm can be acknowledged. Run the machine at reduced speed for five minutes and watch the pressure on the service screen before you return to production speed.

If the alarm returns within one shift, call the maintenance service and give them the reading of both sensors, the oil level and the time of the alarm. Do not run the machine with the pressure below 1.8 bar: the gears are damaged within minutes.

The video shows the filter change step by step; the picture shows where the sight glass, the filter and the valve are.</source>
            <comment>help text</comment>
            <extracomment>Help text of Alarm 7 of M1: the panel shows 20 lines a page and at most 100 lines, wrapping long lines at blanks. The English text takes 37 lines at 1280 pixels, 37 at 1024 and 37 at 800; the translation may take up to 100 at each. A new line ends a paragraph; a line separator (U+2028) breaks a line within one. Kept in Program/HelpText.mdb, AlarmText.function (Alarm_ID 1, Language 1031).</extracomment>
            <translation>Der Öldruck im Hauptgetriebe ist unter 1,8 bar gefallen. Die Maschine hält den Hauptantrieb am Ende des laufenden Takts an, um Zahnräder und Lager zu schützen.

Zuerst prüfen:
1. Schauglas des Öltanks hinter der linken Servicetür: Der Stand muss zwischen den beiden Marken liegen. 2. Ölfilter F2: Ein roter, ausgefahrener Stift bedeutet, dass der Filter verstopft ist und gewechselt werden muss. 3. Pumpe P3 im Tippbetrieb abhören. Eine heulende Pumpe zieht Luft; die Saugleitung auf Undichtigkeiten prüfen.

Nachfüllen: nur Getriebeöl CLP 220 verwenden. Maschine ausschalten und Hauptschalter sichern, bevor der Tank geöffnet wird.

Wenn der Alarm innerhalb einer Schicht wiederkommt, den Service rufen.</translation>
        </message>
        <message id="detail/1031/Alarms/M1/7/CPU">
            <source>CPU 1</source>
            <comment>detail field CPU</comment>
            <extracomment>Detail field CPU of Alarm 7 of M1, kept once for every language, so it shows as it is on every panel: it is not translated here and stands as its own translation. To translate it, give AlarmText a column CPU. Kept in Program/HelpText.mdb, AlarmDefinition.CPU (AlarmID 1).</extracomment>
            <translation>CPU 1</translation>
        </message>
        <message id="detail/1031/Alarms/M1/7/Sensor">
            <source>B12 / B13</source>
            <comment>detail field Sensor</comment>
            <extracomment>Detail field Sensor of Alarm 7 of M1, kept once for every language, so it shows as it is on every panel: it is not translated here and stands as its own translation. To translate it, give AlarmText a column Sensor. Kept in Program/HelpText.mdb, AlarmDefinition.Sensor (AlarmID 1).</extracomment>
            <translation>B12 / B13</translation>
        </message>
        <message id="detail/1031/Alarms/M1/7/Device">
            <source>Pump P3 / Valve V7</source>
            <comment>detail field Device</comment>
            <extracomment>Detail field Device of Alarm 7 of M1, kept once for every language, so it shows as it is on every panel: it is not translated here and stands as its own translation. To translate it, give AlarmText a column Device. Kept in Program/HelpText.mdb, AlarmDefinition.Device (AlarmID 1).</extracomment>
            <translation>Pump P3 / Valve V7</translation>
        </message>
        <message id="detail/1031/Alarms/M1/7/Result">
            <source>Main drive stopped</source>
            <comment>detail field Result</comment>
            <extracomment>Detail field Result of Alarm 7 of M1, kept once for every language, so it shows as it is on every panel: it is not translated here and stands as its own translation. To translate it, give AlarmText a column Result. Kept in Program/HelpText.mdb, AlarmDefinition.Result (AlarmID 1).</extracomment>
            <translation>Main drive stopped</translation>
        </message>
        <message id="detail/1031/Alarms/M1/7/Rejects">
            <source>0 / 12</source>
            <comment>detail field Rejects</comment>
            <extracomment>Detail field Rejects of Alarm 7 of M1, kept once for every language, so it shows as it is on every panel: it is not translated here and stands as its own translation. To translate it, give AlarmText a column Rejects. Kept in Program/HelpText.mdb, AlarmDefinition.Rejects (AlarmID 1).</extracomment>
            <translation>0 / 12</translation>
        </message>
        <message id="detail/1031/Alarms/M1/7/Cam">
            <source>Cam 4</source>
            <comment>detail field Cam</comment>
            <extracomment>Detail field Cam of Alarm 7 of M1, kept once for every language, so it shows as it is on every panel: it is not translated here and stands as its own translation. To translate it, give AlarmText a column Cam. Kept in Program/HelpText.mdb, AlarmDefinition.Cam (AlarmID 1).</extracomment>
            <translation>Cam 4</translation>
        </message>
    </context>
    <context>
        <name>M1 Alarms 12</name>
        <message id="heading/1031/Alarms/M1/12">
            <source>Alarm 12: Guard door open</source>
            <comment>heading</comment>
            <extracomment>Heading of Alarm 12 of M1, one line. Kept in Program/Kestrano.vws, Texts (TextKey Alarms.M1.12, Language 1031).</extracomment>
            <translation>Alarm 12: Schutztür offen</translation>
        </message>
    </context>
</TS>
